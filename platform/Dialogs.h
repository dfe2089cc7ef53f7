#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace zevo::platform
{

enum class DialogKind
{
    Information, // OK
    Error,       // OK
    OkCancel,    // question
    YesNoCancel, // question
    OpenFile,
    SaveFile,
    BrowseFolder,
};

enum class DialogButton
{
    Ok,
    Cancel,
    Yes,
    No,
};

struct DialogFilter
{
    std::string description;
    std::vector<std::string> extensions; // without "*." and without dot
};

// One request to the user, as the host sees it.
struct DialogRequest
{
    DialogKind kind = DialogKind::Information;
    std::string title;
    std::string text;
    const void* owner = nullptr; // the window that owns the box or dialog, or none

    // File and folder dialogs only.
    std::vector<DialogFilter> filters;
    std::string filterText; // the same filters as a zero-separated list
    std::string initialPath;
    int32_t filterIndex = 0; // 1-based, the filter shown first
    uint32_t flags = 0;
};

struct DialogAnswer
{
    DialogButton button = DialogButton::Cancel; // Ok when a file dialog chose something
    std::string path;                           // the chosen file or folder
    int32_t filterIndex = 0;                    // 1-based, the chosen filter
    uint32_t errorCode = 0;                     // why a dialog failed; 0 when the user cancelled
};

// What is answered when nobody else does: OK to information and errors, Cancel to questions and
// dialogs, so that nothing is overwritten or lost without a person saying so.
DialogAnswer defaultAnswer(DialogKind kind);

// The one place where message boxes and file dialogs are answered. Every request is recorded; the
// answer comes from the scripted queue, then from the host's responder, then the default. No shell
// and no window system are involved.
class DialogService
{
public:
    using Responder = std::function<DialogAnswer(const DialogRequest&)>;

    static DialogService& instance();

    DialogAnswer ask(const DialogRequest& request);

    // Answers for the next requests, in order.
    void script(DialogAnswer answer);
    // Answers whatever the script does not; an empty responder restores the defaults.
    void setResponder(Responder responder);

    // The most recent requests, oldest first.
    std::vector<DialogRequest> requests() const;
    // Forgets the script, the responder and the recorded requests.
    void reset();

private:
    static constexpr size_t maxRecorded = 256;

    mutable std::mutex lock_;
    std::deque<DialogAnswer> script_;
    Responder responder_;
    std::deque<DialogRequest> recorded_;
};

} // namespace zevo::platform
