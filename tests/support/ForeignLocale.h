#pragma once

#include <filesystem>
#include <string>

namespace zevo::test
{

// A process locale that writes numbers with a decimal comma and month names in German, built on the
// fly while it lives, so tests can show that texts do not follow the process locale.
class ForeignLocale
{
public:
    ForeignLocale();
    ~ForeignLocale();
    ForeignLocale(const ForeignLocale&) = delete;
    ForeignLocale& operator=(const ForeignLocale&) = delete;

    // False where the locale could not be built; the test then has nothing to show.
    bool active() const { return active_; }

private:
    std::filesystem::path folder_;
    std::string numeric_, time_;
    bool active_ = false;
};

} // namespace zevo::test
