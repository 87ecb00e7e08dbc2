#pragma once

// The system's folder chooser.
#include "core/containers/CCharString.h"
#include "platform/win32/WinTypes.h"

namespace Velk::GUI {
class IWindow;
} // namespace Velk::GUI

namespace Velk::GUI::Dialogs {

class CFolderSelectDialog
{
public:
    CFolderSelectDialog() = default;
    virtual ~CFolderSelectDialog() = default;

    // Normalised (null clears it); the chooser opens there.
    void SetInitialFolder(const char* path);
    const char* GetInitialFolder() const { return m_initialFolder.GetString(); }
    // True and a new UTF-8 copy of the chosen folder (delete[]), or false
    // and null (cancelled, or a folder without a file-system path).
    bool Run(IWindow* owner, char** result);
    // The same, owned by the top-level window of `owner` (null: none).
    bool RunOwnedBy(HWND owner, char** result);

private:
    Velk::Core::CCharString m_initialFolder;
};

} // namespace Velk::GUI::Dialogs
