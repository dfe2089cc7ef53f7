#pragma once

#include <string>

#include <sys/types.h>

namespace zevo::test
{

// An X server of the test's own, on the first free display (Xvfb picks it and tells).
class VirtualDisplay
{
public:
    VirtualDisplay();
    // Ends the server.
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    const std::string& name() const { return name_; }
    const std::string& failure() const { return failure_; }

private:
    pid_t pid_ = -1;
    std::string name_;
    std::string failure_;
};

} // namespace zevo::test
