/*
 * Settles message boxes and file dialogs in memory, from state that the whole process shares. One
 * mutex guards the script, the responder and the record, so answers may be prepared on one thread
 * while another asks. A scripted answer is used up by the request that takes it, whatever the kind
 * of that request.
 */
#include "platform/Dialogs.h"

namespace zevo::platform
{

DialogAnswer defaultAnswer(DialogKind kind)
{
    DialogAnswer answer;
    answer.button = kind == DialogKind::Information || kind == DialogKind::Error ? DialogButton::Ok
                                                                                 : DialogButton::Cancel;
    return answer;
}

DialogService& DialogService::instance()
{
    static DialogService service;
    return service;
}

DialogAnswer DialogService::ask(const DialogRequest& request)
{
    Responder responder;
    {
        std::lock_guard<std::mutex> guard(lock_);
        recorded_.push_back(request);
        // The 257th request pushes out the first, which bounds the memory of a long run.
        if (recorded_.size() > maxRecorded)
            recorded_.pop_front();
        if (!script_.empty())
        {
            DialogAnswer answer = std::move(script_.front());
            script_.pop_front();
            return answer;
        }
        // A copy, so that setResponder() or reset() cannot destroy the function while it runs.
        responder = responder_;
    }
    // The responder runs unlocked: it may well ask again.
    return responder ? responder(request) : defaultAnswer(request.kind);
}

void DialogService::script(DialogAnswer answer)
{
    std::lock_guard<std::mutex> guard(lock_);
    script_.push_back(std::move(answer));
}

void DialogService::setResponder(Responder responder)
{
    std::lock_guard<std::mutex> guard(lock_);
    responder_ = std::move(responder);
}

std::vector<DialogRequest> DialogService::requests() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return {recorded_.begin(), recorded_.end()};
}

void DialogService::reset()
{
    std::lock_guard<std::mutex> guard(lock_);
    script_.clear();
    responder_ = nullptr;
    recorded_.clear();
}

} // namespace zevo::platform
