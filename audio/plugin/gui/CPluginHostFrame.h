#pragma once

#include "core/events/TCommand.h"
#include "core/geometry/C2DSize.h"
#include "gui/windows/WindowClasses.h"

namespace Velk::Audio::Plugin {

class IPluginGUI;

// A top-level frame that shows a plug-in window as a host does: it attaches
// the GUI to its client area, shows it, takes the GUI's size, follows the
// GUI's size changes, and detaches on close. GUI thread.
class CPluginHostFrame
{
public:
    explicit CPluginHostFrame(IPluginGUI& gui);
    ~CPluginHostFrame();
    CPluginHostFrame(const CPluginHostFrame&) = delete;
    CPluginHostFrame& operator=(const CPluginHostFrame&) = delete;

    // False when the frame or the attachment failed. Not shown: the frame is
    // made hidden, for a host that shows it once it takes the user's input.
    bool Open(const char* title, bool shown = true);
    void Close();
    bool IsOpen() const { return m_frame.IsCreated(); }
    HWND GetHandle() const { return m_frame.GetHandle(); }
    // The frame's client size (the view the host gives the plug-in).
    Velk::Core::C2DSize GetViewSize() const;
    // How many size changes the GUI reported.
    int GetSizeChangeCount() const { return m_sizeChanges; }

private:
    void FitToGUI();

    IPluginGUI& m_gui;
    Velk::GUI::CFrameWindow m_frame;
    Velk::Core::TCommand<CPluginHostFrame> m_sizeListener;
    int m_sizeChanges = 0;
    bool m_listening = false;
};

} // namespace Velk::Audio::Plugin
