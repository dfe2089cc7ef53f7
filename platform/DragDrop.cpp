/*
 * Keeps a process-wide map from windows to drop targets and plays a drag over one window as a
 * series of calls to its target. The map holds plain pointers and owns neither side; dragOnto()
 * looks the target up once and calls it without the lock, so a target must outlive both its
 * registration and a drag in progress.
 */
#include "platform/DragDrop.h"

#include <map>
#include <mutex>

namespace zevo::platform
{

namespace
{

struct Registry
{
    std::mutex lock;
    std::map<const NativeWindow*, DropTarget*> targets;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

} // namespace

DragPayload DragPayload::ofText(std::string text)
{
    DragPayload payload;
    payload.setText(std::move(text));
    return payload;
}

DragPayload DragPayload::ofFiles(std::vector<std::string> files)
{
    DragPayload payload;
    payload.setFiles(std::move(files));
    return payload;
}

bool registerDropTarget(NativeWindow* window, DropTarget* target)
{
    if (!window || !target)
        return false;
    Registry& all = registry();
    const std::lock_guard<std::mutex> guard(all.lock);
    // An existing entry is left as it is: a second target is refused, not swapped in.
    return all.targets.emplace(window, target).second;
}

bool revokeDropTarget(NativeWindow* window)
{
    Registry& all = registry();
    const std::lock_guard<std::mutex> guard(all.lock);
    return all.targets.erase(window) > 0;
}

DropTarget* findDropTarget(const NativeWindow* window)
{
    Registry& all = registry();
    const std::lock_guard<std::mutex> guard(all.lock);
    const auto found = all.targets.find(window);
    return found == all.targets.end() ? nullptr : found->second;
}

int32_t dragOnto(NativeWindow* window, const DragData& data, const std::vector<NativePoint>& path, bool drop,
                 int32_t keys)
{
    DropTarget* target = findDropTarget(window);
    int32_t effect = DropTarget::effectNone;
    if (!target || path.empty())
        return effect;
    // The effect goes in and out. It is reset to both bits (1 | 2 = 3) before each call, so a
    // refusal at one point does not carry over to the next.
    effect = DropTarget::effectCopy | DropTarget::effectMove;
    target->dragEnter(&data, keys, path.front(), effect);
    for (size_t i = 1; i < path.size(); ++i)
    {
        effect = DropTarget::effectCopy | DropTarget::effectMove;
        target->dragOver(keys, path[i], effect);
    }
    if (drop)
    {
        effect = DropTarget::effectCopy | DropTarget::effectMove;
        target->drop(&data, keys, path.back(), effect);
    }
    else
        target->dragLeave();
    return effect;
}

} // namespace zevo::platform
