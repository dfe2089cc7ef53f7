/*
 * Compiles a small locale with localedef into a per-process temporary folder, points LOCPATH there
 * and switches the process's number and time categories to it until destruction.
 */
#include "tests/support/ForeignLocale.h"

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace zevo::test
{

ForeignLocale::ForeignLocale()
{
    folder_ = std::filesystem::temp_directory_path() / ("zevo-locale-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    std::ofstream((folder_ / "comma.src").string())
        << "LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"<U002E>\"\ngrouping 3;3\n"
           "END LC_NUMERIC\nLC_TIME\ncopy \"de_DE\"\nEND LC_TIME\n";
    const std::string command = "localedef -c -i '" + (folder_ / "comma.src").string() + "' -f UTF-8 '" +
                                (folder_ / "comma.UTF-8").string() + "' >/dev/null 2>&1";
    // Only a failure to start the shell returns here; a failed localedef shows later, as setlocale
    // returning null and active_ staying false.
    if (std::system(command.c_str()) == -1)
        return;
    setenv("LOCPATH", folder_.c_str(), 1);
    // A null name only queries. The answer is copied because later setlocale calls may overwrite
    // it.
    numeric_ = std::setlocale(LC_NUMERIC, nullptr);
    time_ = std::setlocale(LC_TIME, nullptr);
    active_ = std::setlocale(LC_NUMERIC, "comma.UTF-8") && std::setlocale(LC_TIME, "comma.UTF-8");
}

ForeignLocale::~ForeignLocale()
{
    std::setlocale(LC_NUMERIC, numeric_.c_str());
    std::setlocale(LC_TIME, time_.c_str());
    unsetenv("LOCPATH");
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

} // namespace zevo::test
