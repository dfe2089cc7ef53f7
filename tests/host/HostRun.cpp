/*
 * Starts the host program as a child process, waits for it, and hands back its exit status with
 * the text it wrote. Both output streams go to hidden files in the run's folder, which are read
 * after the child has ended and then deleted, so runs sharing a folder must follow one another.
 * Sound files are read separately, through libsndfile, and split into channels.
 */
#include "tests/host/HostRun.h"

#include <sndfile.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zevo::test
{

namespace
{

// A file that does not open gives an empty string, so a child that never started leaves both texts
// empty.
std::string slurp(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

HostRun runHostProgram(const std::vector<std::string>& arguments, const std::string& folder,
                       const std::vector<std::string>& environment)
{
    const std::string outPath = folder + "/.host-out";
    const std::string errPath = folder + "/.host-err";
    // The strings live in words and argv only points into them, so words must not change once argv
    // is built.
    std::vector<std::string> words = {VANTREL_HOST_PROGRAM};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    // The test's variables first: the C library takes the first entry of a name, so they win over
    // inherited ones of the same name.
    std::vector<std::string> variables(environment.begin(), environment.end());
    for (char** entry = environ; *entry; ++entry)
        variables.emplace_back(*entry);
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in this order in the child. The output paths are opened after the change of
    // folder, so folder must be an absolute path.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    HostRun run;
    pid_t child = 0;
    // If the start fails, run keeps its status of -1.
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0)
    {
        int status = 0;
        waitpid(child, &status, 0);
        // A child ended by a signal gets 128 plus the signal's number, as in a shell: signal 11
        // gives 139.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = slurp(outPath);
    run.err = slurp(errPath);
    unlink(outPath.c_str());
    unlink(errPath.c_str());
    return run;
}

SoundFileData readSoundFile(const std::string& path)
{
    SoundFileData data;
    SF_INFO info = {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
        return data;
    data.rate = info.samplerate;
    data.format = info.format;
    std::vector<float> interleaved(size_t(info.frames * info.channels));
    // Fewer frames may arrive than the header promises, so the channels are sized by got. In a
    // stereo file, frame 3 of channel 1 is interleaved[3 × 2 + 1], element 7.
    const sf_count_t got = sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    data.channels.assign(size_t(info.channels), std::vector<float>(size_t(got)));
    for (sf_count_t f = 0; f < got; ++f)
        for (int c = 0; c < info.channels; ++c)
            data.channels[size_t(c)][size_t(f)] = interleaved[size_t(f * info.channels + c)];
    return data;
}

} // namespace zevo::test
