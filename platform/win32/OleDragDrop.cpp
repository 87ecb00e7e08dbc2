// OLE drag and drop: drop targets registered per window, the modal drag
// loop (driven by the test's script, so it never waits for a user) and drops
// from other programs.
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinOle.h"
#include "platform/win32/internal/Queues.h"
#include "platform/runtime/PlatformLocks.h"

#include <deque>
#include <map>
#include <mutex>

using namespace Velk::Platform::Detail;

namespace {

struct CRegistry
{
    Velk::Platform::CPlatformMutex mutex;
    std::map<HWND, IDropTarget*> targets;
    std::deque<Velk::Platform::Test::DragStep> script;
};

CRegistry& Registry()
{
    static auto* registry = new CRegistry;
    return *registry;
}

// The registered target of a window, with a reference for the caller.
IDropTarget* TargetOf(HWND window)
{
    std::lock_guard guard(Registry().mutex);
    auto it = Registry().targets.find(window);
    if (it == Registry().targets.end())
        return nullptr;
    it->second->AddRef();
    return it->second;
}

// The target under a point: the window there, or the nearest ancestor with
// a registration.
IDropTarget* TargetAt(POINT screen, HWND& window)
{
    for (window = WindowFromPoint(screen); window; window = GetAncestor(window, GA_PARENT)) {
        if (window == GetDesktopWindow())
            break;
        if (IDropTarget* target = TargetOf(window))
            return target;
    }
    window = nullptr;
    return nullptr;
}

bool NextStep(Velk::Platform::Test::DragStep& step)
{
    std::lock_guard guard(Registry().mutex);
    if (Registry().script.empty())
        return false;
    step = Registry().script.front();
    Registry().script.pop_front();
    return true;
}

void FollowButtons(DWORD keyState)
{
    Velk::Platform::Test::SetAsyncKeyDown(VK_LBUTTON, keyState & MK_LBUTTON);
    Velk::Platform::Test::SetAsyncKeyDown(VK_RBUTTON, keyState & MK_RBUTTON);
    Velk::Platform::Test::SetAsyncKeyDown(VK_MBUTTON, keyState & MK_MBUTTON);
    Velk::Platform::Test::SetAsyncKeyDown(VK_SHIFT, keyState & MK_SHIFT);
    Velk::Platform::Test::SetAsyncKeyDown(VK_CONTROL, keyState & MK_CONTROL);
    Velk::Platform::Test::SetAsyncKeyDown(VK_MENU, keyState & MK_ALT);
}

} // namespace

namespace Velk::Platform::Detail {

void RevokeDropTargetOf(HWND window)
{
    IDropTarget* target = nullptr;
    {
        std::lock_guard guard(Registry().mutex);
        auto it = Registry().targets.find(window);
        if (it == Registry().targets.end())
            return;
        target = it->second;
        Registry().targets.erase(it);
    }
    target->Release();
}

} // namespace Velk::Platform::Detail

HRESULT RegisterDragDrop(HWND window, IDropTarget* target)
{
    if (!target)
        return E_INVALIDARG;
    if (t_oleInitialized == 0)
        return E_OUTOFMEMORY; // what the platform answers before OleInitialize
    if (!IsWindow(window) || GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId())
        return DRAGDROP_E_INVALIDHWND;
    {
        std::lock_guard guard(Registry().mutex);
        if (Registry().targets.count(window))
            return DRAGDROP_E_ALREADYREGISTERED;
        Registry().targets[window] = target;
    }
    target->AddRef();
    return S_OK;
}

HRESULT RevokeDragDrop(HWND window)
{
    {
        std::lock_guard guard(Registry().mutex);
        if (!Registry().targets.count(window))
            return DRAGDROP_E_NOTREGISTERED;
    }
    RevokeDropTargetOf(window);
    return S_OK;
}

HRESULT DoDragDrop(IDataObject* data, IDropSource* source, DWORD allowedEffects, DWORD* effect)
{
    if (!data || !source || !effect)
        return E_INVALIDARG;
    *effect = DROPEFFECT_NONE;
    IDropTarget* current = nullptr;
    HWND currentWindow = nullptr;
    DWORD lastEffect = DROPEFFECT_NONE;
    HRESULT result = DRAGDROP_S_CANCEL;
    for (;;) {
        Velk::Platform::Test::DragStep step;
        if (!NextStep(step)) {
            ReportStall("DoDragDrop has no step left while the drag goes on");
            if (current)
                current->DragLeave();
            break;
        }
        FollowButtons(step.keyState);
        SetCursorPos(step.screen.x, step.screen.y);
        Velk::Platform::CheckNoPlatformLockHeld("a drag source's or drop target's call");
        const POINTL point{step.screen.x, step.screen.y};
        const HRESULT go = source->QueryContinueDrag(step.escape ? TRUE : FALSE, step.keyState);
        if (go == DRAGDROP_S_CANCEL) {
            if (current)
                current->DragLeave();
            result = DRAGDROP_S_CANCEL;
            break;
        }
        if (go == DRAGDROP_S_DROP) {
            if (current && lastEffect != DROPEFFECT_NONE) {
                DWORD dropEffect = allowedEffects;
                current->Drop(data, step.keyState, point, &dropEffect);
                *effect = dropEffect & allowedEffects;
            } else if (current) {
                current->DragLeave();
            }
            result = DRAGDROP_S_DROP;
            break;
        }
        HWND window = nullptr;
        IDropTarget* target = TargetAt(step.screen, window);
        DWORD over = allowedEffects;
        if (target != current || window != currentWindow) {
            if (current) {
                current->DragLeave();
                current->Release();
            }
            current = target;
            currentWindow = window;
            if (current)
                current->DragEnter(data, step.keyState, point, &over);
            else
                over = DROPEFFECT_NONE;
        } else {
            if (target)
                target->Release();
            if (current)
                current->DragOver(step.keyState, point, &over);
            else
                over = DROPEFFECT_NONE;
        }
        lastEffect = over & (allowedEffects | DROPEFFECT_SCROLL) & ~DROPEFFECT_SCROLL;
        source->GiveFeedback(lastEffect);
    }
    if (current)
        current->Release();
    FollowButtons(0);
    return result;
}

namespace Velk::Platform::Test {

void SetDragScript(std::vector<DragStep> steps)
{
    std::lock_guard guard(Registry().mutex);
    Registry().script.assign(steps.begin(), steps.end());
}

size_t DragStepsLeft()
{
    std::lock_guard guard(Registry().mutex);
    return Registry().script.size();
}

HRESULT SimulateExternalDrop(HWND window, IDataObject* data, POINT screen, DWORD keyState, DWORD allowed,
                             DWORD* effect, bool drop)
{
    IDropTarget* target = TargetOf(window);
    if (!target || !data)
        return E_FAIL;
    const POINTL point{screen.x, screen.y};
    DWORD e = allowed;
    Velk::Platform::CheckNoPlatformLockHeld("a drop target's call");
    target->DragEnter(data, keyState, point, &e);
    e = allowed;
    target->DragOver(keyState, point, &e);
    // As DoDragDrop does: a target that takes nothing over the point is left,
    // not dropped on.
    if (drop && e != DROPEFFECT_NONE) {
        e = allowed;
        target->Drop(data, keyState, point, &e);
    } else {
        target->DragLeave();
        e = DROPEFFECT_NONE;
    }
    if (effect)
        *effect = e;
    target->Release();
    return S_OK;
}

} // namespace Velk::Platform::Test
