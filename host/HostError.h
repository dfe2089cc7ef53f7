#pragma once

#include <stdexcept>
#include <string>

namespace Vantrel::Host
{

// A bad input or a failure the user must hear of: the program prints its text as one line and exits
// with a status that is not 0.
class HostError : public std::runtime_error
{
public:
    explicit HostError(const std::string& text) : std::runtime_error(text) {}
};

} // namespace Vantrel::Host
