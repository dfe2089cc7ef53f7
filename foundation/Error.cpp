/*
 * Implements the error type and its kinds, which differ in the message they build and the code
 * they set in the constructor body. The base constructor leaves the code empty, and an empty code
 * counts as a failure because only "EAOK" is success.
 */
#include "foundation/Error.h"

#include "foundation/Logger.h"

namespace zevo
{

Error::Error(std::string location, const std::string& message)
    : std::runtime_error(message), location_(std::move(location))
{
}

Error::~Error() = default;

const char* Error::what() const noexcept
{
    return std::runtime_error::what();
}

// With EIFL on this side and EPNS on the other the result is EIFL; with success on this side it is
// whatever the other holds.
Error Error::combine(const Error& other) const
{
    return isSuccess() ? other : *this;
}

Error Error::combineWith(const Error& other)
{
    // Copies message, location and code, but the object keeps its own class, so handlers and
    // callers should go by the code.
    if (isSuccess())
        *this = other;
    return *this;
}

void Error::log() const
{
    // Without a process logger the error is silently not logged.
    if (Logger* logger = getLogger())
        logger->log(3, "%s:\n  [%s] %s", location_.c_str(), code_.c_str(), what());
}

NoError::NoError() : Error("", "")
{
    setCode("EAOK");
}

ErrorPrefsKeyNotFound::ErrorPrefsKeyNotFound(std::string location, const std::string& key)
    : Error(std::move(location), "Preferences key '" + key + "' not found")
{
    setCode("EPKNF");
}

ErrorPrefsKeyNotSaved::ErrorPrefsKeyNotSaved(std::string location, const std::string& key)
    : Error(std::move(location), "Preferences key '" + key + "' could not be saved")
{
    setCode("EPNS");
}

ErrorImportFailed::ErrorImportFailed(std::string location)
    : Error(std::move(location), "Failed to import file")
{
    setCode("EIFL");
}

ErrorImportFailed::ErrorImportFailed(std::string location, const std::string& path)
    : Error(std::move(location), "Failed to import file " + path)
{
    setCode("EIFL");
}

ErrorExportFailed::ErrorExportFailed(std::string location)
    : Error(std::move(location), "Failed to export file")
{
    setCode("EXFL");
}

GeneralError::GeneralError(std::string location, const std::string& message)
    : Error(std::move(location), message)
{
    setCode("EGEN");
}

ErrorNoSuchControlType::ErrorNoSuchControlType(std::string location, const std::string& type,
                                               const std::string& detail)
    : Error(std::move(location), "Unknown control type " + type + "<" + detail + ">")
{
    setCode("ENSCT");
}

ErrorNoSuchParameterType::ErrorNoSuchParameterType(std::string location, const std::string& type,
                                                   const std::string& detail)
    : Error(std::move(location), "Unknown parameter type " + type + "<" + detail + ">")
{
    setCode("ENSPT");
}

// Sets no code, so isSuccess() is false and it compares equal to any other error whose code is
// empty.
ErrorInternal::ErrorInternal(std::string location, const std::string& message)
    : Error(std::move(location), message)
{
}

} // namespace zevo
