#pragma once

// The system's folder chooser, and the links that GUI actions look up in a
// skin before they open a dialog that edits values.
#include "core/containers/CCharString.h"

namespace Velk::DataModel::Objects {
class IConstAction;
}

namespace Velk::AppEngine {
class ISkinModel;
}

namespace Velk::GUI {
class IWidget;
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

private:
    Velk::Core::CCharString m_initialFolder;
};

} // namespace Velk::GUI::Dialogs

namespace Velk::AppEngine {

class CSkinCaptureLinks
{
public:
    static constexpr const char* kBeginCaptureId = "gui.BeginCapture";
    static constexpr const char* kEndCaptureId = "gui.EndCapture";
    static constexpr const char* kWidgetId = "velkUI.widget";

    // Looks the three objects up; a missing one stays null. Always true.
    bool ResolveLinks(ISkinModel& model);
    void ClearLinks();

    Velk::GUI::IWidget* GetSkinWidget() const { return m_skinWidget; }
    Velk::DataModel::Objects::IConstAction* GetBeginCapture() const { return m_beginCapture; }
    Velk::DataModel::Objects::IConstAction* GetEndCapture() const { return m_endCapture; }

private:
    Velk::GUI::IWidget* m_skinWidget = nullptr;
    Velk::DataModel::Objects::IConstAction* m_beginCapture = nullptr;
    Velk::DataModel::Objects::IConstAction* m_endCapture = nullptr;
};

} // namespace Velk::AppEngine
