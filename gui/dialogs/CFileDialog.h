#pragma once

// The system's file open and save dialogs and its colour chooser.
#include "core/containers/CCharString.h"
#include "graphics/surface/DrawingUtilities.h"
#include "platform/win32/WinTypes.h"

#include <utility>
#include <vector>

namespace Velk::GUI {
class IWindow;
}

namespace Velk::GUI::Dialogs {

class CFileDialog
{
public:
    CFileDialog() = default;
    virtual ~CFileDialog() = default;

    void AddFileType(const char* description, const char* pattern);
    // Null clears it.
    void SetTitle(const char* title);
    void SetDefaultExtension(const char* extension);
    // The folder the dialog opens in (normalised; null clears it).
    void SetDefaultPath(const char* path);
    // The proposed name (normalised; a name ending in a separator keeps
    // it, so that the dialog opens in that folder). Null clears it.
    void SetFileName(const char* path);
    void SetFileMustExist(bool mustExist) { m_fileMustExist = mustExist; }
    void SetAddToRecent(bool add) { m_addToRecent = add; }
    void SetShowReadOnly(bool show) { m_showReadOnly = show; }
    void SetFilterIndex(int index) { m_filterIndex = index; }
    int GetFilterIndex() const { return m_filterIndex; }

    // True and a new copy of the chosen path (delete[]), or false and null.
    // Failures other than a cancel are reported in an error box. The answer
    // grants content nothing: a skin's action that opened the dialog gives
    // it to the skin's window (RunContentFileDialog).
    bool Run(IWindow* owner, char*& path);
    // The same, owned by the top-level window of `owner` (any window of its
    // tree; null: none), which takes no input while the dialog is up.
    bool RunOwnedBy(HWND owner, char*& path);
    // True for a save dialog: its answer is a file the user agreed to have written.
    bool ChoosesFileToWrite() const { return m_choosesFileToWrite; }

protected:
    // The system call with the record; the narrow record of the UTF-8 layer.
    virtual bool RunSystemDialog(void* record) = 0;

    bool m_folderThroughFileName = false;
    bool m_choosesFileToWrite = false;
    int m_filterIndex = 0;
    Velk::Core::CCharString m_initialPath;
    Velk::Core::CCharString m_fileName;
    Velk::Core::CCharString m_title;
    Velk::Core::CCharString m_defaultExtension;
    bool m_hasTitle = false;
    bool m_addToRecent = true;
    bool m_showReadOnly = false;
    bool m_fileMustExist = true;
    std::vector<std::pair<Velk::Core::CCharString, Velk::Core::CCharString>> m_fileTypes;
};

class CFileOpenDialog : public CFileDialog
{
public:
    CFileOpenDialog() { m_folderThroughFileName = true; }

protected:
    bool RunSystemDialog(void* record) override;
};

class CFileSaveDialog : public CFileDialog
{
public:
    CFileSaveDialog()
    {
        m_folderThroughFileName = true;
        m_choosesFileToWrite = true;
    }

protected:
    bool RunSystemDialog(void* record) override;
};

class IColorDialogCallback
{
public:
    // Every change of the chosen colour, and once more at the end.
    virtual void OnColor(const Velk::Graphics::CColor3& color) = 0;
    virtual ~IColorDialogCallback() = default;
};

class CColorDialog
{
public:
    // Null: no initial colour.
    void SetInitialColor(const Velk::Graphics::CColor3* color);
    // Whether a colour was chosen. One colour dialog runs at a time.
    bool Run(IWindow* owner, IColorDialogCallback* callback);
    // The same, owned by the top-level window of `owner` (null: none).
    bool RunOwnedBy(HWND owner, IColorDialogCallback* callback);

private:
    Velk::Graphics::CColor3 m_initial;
    bool m_hasInitial = false;
};

} // namespace Velk::GUI::Dialogs
