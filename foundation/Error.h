#pragma once

#include <concepts>
#include <stdexcept>
#include <string>

namespace zevo
{

// The outcome of a framework operation, and the exception that factories and loaders throw when they
// cannot go on. The code is what callers compare ("EAOK" is success, every other code a failure),
// the message says what went wrong, and the location is the signature text of the operation that
// made the error: pass __PRETTY_FUNCTION__.
class Error : public std::runtime_error
{
public:
    Error(std::string location, const std::string& message);
    Error(const Error&) = default;
    Error& operator=(const Error&) = default;
    ~Error() override;

    const char* what() const noexcept override;

    std::string getMessage() const { return what(); }
    std::string getCode() const { return code_; }
    std::string getLocation() const { return location_; }

    bool isSuccess() const { return code_ == "EAOK"; }

    // Errors compare by their codes alone.
    bool operator==(const Error& other) const { return code_ == other.code_; }
    bool operator!=(const Error& other) const { return code_ != other.code_; }

    // The first failure wins: this error when it is a failure, else the other.
    Error combine(const Error& other) const;
    // The same in place: a success takes over the other error. Returns a copy of the result.
    Error combineWith(const Error& other);

    // Writes "<location>:\n  [<code>] <message>" to the process logger at level 3.
    void log() const;

protected:
    void setCode(std::string newCode) { code_ = std::move(newCode); }

private:
    std::string location_;
    std::string code_;
};

class NoError : public Error
{
public:
    NoError();
};

class ErrorPrefsKeyNotFound : public Error
{
public:
    ErrorPrefsKeyNotFound(std::string location, const std::string& key);
};

class ErrorPrefsKeyNotSaved : public Error
{
public:
    ErrorPrefsKeyNotSaved(std::string location, const std::string& key);
};

class ErrorImportFailed : public Error
{
public:
    explicit ErrorImportFailed(std::string location);
    ErrorImportFailed(std::string location, const std::string& path);
    // Any file object that names its full path (zevo::File).
    template <class FileLike>
    requires requires(const FileLike& file)
    {
        {
            file.path()
            } -> std::convertible_to<std::string>;
    }
    ErrorImportFailed(std::string location, const FileLike& file)
        : ErrorImportFailed(std::move(location), std::string(file.path()))
    {
    }
};

class ErrorExportFailed : public Error
{
public:
    explicit ErrorExportFailed(std::string location);
};

class GeneralError : public Error
{
public:
    GeneralError(std::string location, const std::string& message);
};

class ErrorNoSuchControlType : public Error
{
public:
    ErrorNoSuchControlType(std::string location, const std::string& type, const std::string& detail);
};

class ErrorNoSuchParameterType : public Error
{
public:
    ErrorNoSuchParameterType(std::string location, const std::string& type, const std::string& detail);
};

// A type that handlers catch; it carries no code of its own.
class ErrorInternal : public Error
{
public:
    ErrorInternal(std::string location, const std::string& message);
};

} // namespace zevo
