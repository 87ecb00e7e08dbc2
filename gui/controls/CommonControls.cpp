#include "gui/controls/CommonControls.h"

#include "gui/windows/CWin32WindowClassManager.h"
#include "platform/win32/WinBase.h"
#include "platform/win32/WinDialogs.h"

namespace Velk::GUI::Win32 {

namespace {

constexpr WORD kManifestResource = 2; // the isolation-aware manifest

template <class F>
F Lookup(const char* module, const char* name)
{
    const HMODULE library = GetModuleHandleA(module);
    return library ? GetProcAddressAs<F>(library, name) : nullptr;
}

// Made once per process; an invalid handle when the module has no manifest
// context to offer.
HANDLE ManifestContext()
{
    static HANDLE context = [] {
        using Create = HANDLE (*)(const ACTCTXW*);
        const auto create = Lookup<Create>("kernel32.dll", "CreateActCtxW");
        if (!create)
            return INVALID_HANDLE_VALUE;
        ACTCTXW request{};
        request.cbSize = sizeof(ACTCTXW);
        request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID | ACTCTX_FLAG_HMODULE_VALID;
        request.lpResourceName = MAKEINTRESOURCEW(kManifestResource);
        request.hModule = CWin32WindowClassManager::GetModuleInstance();
        return create(&request);
    }();
    return context;
}

} // namespace

CIsolationScope::CIsolationScope()
{
    const HANDLE context = ManifestContext();
    if (context == INVALID_HANDLE_VALUE)
        return;
    using Activate = BOOL (*)(HANDLE, ULONG_PTR*);
    if (const auto activate = Lookup<Activate>("kernel32.dll", "ActivateActCtx"))
        m_active = activate(context, &m_cookie) != FALSE;
}

CIsolationScope::~CIsolationScope()
{
    using Deactivate = BOOL (*)(DWORD, ULONG_PTR);
    if (m_active)
        if (const auto deactivate = Lookup<Deactivate>("kernel32.dll", "DeactivateActCtx"))
            deactivate(0, m_cookie);
}

void InitializeCommonControls(bool extended)
{
    CIsolationScope isolation;
    if (extended) {
        using InitEx = BOOL (*)(const INITCOMMONCONTROLSEX*);
        if (const auto init = Lookup<InitEx>("comctl32.dll", "InitCommonControlsEx")) {
            const INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
            init(&classes);
        }
        return;
    }
    using Init = void (*)();
    if (const auto init = Lookup<Init>("comctl32.dll", "InitCommonControls"))
        init();
}

HIMAGELIST CreateImageList(int width, int height, UINT flags, int initial, int grow)
{
    CIsolationScope isolation;
    using Create = HIMAGELIST (*)(int, int, UINT, int, int);
    const auto create = Lookup<Create>("comctl32.dll", "ImageList_Create");
    return create ? create(width, height, flags, initial, grow) : nullptr;
}

int AddToImageList(HIMAGELIST list, HBITMAP image, HBITMAP mask)
{
    CIsolationScope isolation;
    using Add = int (*)(HIMAGELIST, HBITMAP, HBITMAP);
    const auto add = Lookup<Add>("comctl32.dll", "ImageList_Add");
    return add ? add(list, image, mask) : -1;
}

void DestroyImageList(HIMAGELIST list)
{
    if (!list)
        return;
    CIsolationScope isolation;
    using Destroy = BOOL (*)(HIMAGELIST);
    if (const auto destroy = Lookup<Destroy>("comctl32.dll", "ImageList_Destroy"))
        destroy(list);
}

} // namespace Velk::GUI::Win32
