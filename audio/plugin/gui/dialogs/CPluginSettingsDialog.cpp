#include "audio/plugin/gui/dialogs/CPluginSettingsDialog.h"

#include "core/serialization/IReadDataStream.h"
#include "core/serialization/IWriteDataStream.h"
#include "gui/layout/CGroupLayoutCell.h"
#include "gui/layout/CWidgetLayoutCell.h"
#include "platform/win32/WinUser.h"

namespace Velk::Audio::Plugin {

CPluginSettingsDialog::CPluginSettingsDialog(
    const IConstMIDICCMessage* message, Velk::DataModel::CCaptureText* skinPath,
    const std::vector<const IConstParamCapture*>* inputParams, Velk::Containers::IVector<IMIDICCSetting>* inputSettings,
    const std::vector<const IConstParamCapture*>* outputParams,
    Velk::Containers::IVector<IMIDICCSetting>* outputSettings, Velk::Core::TIValue<double>* refreshRate,
    Velk::Core::TIValue<bool>* useGlobalSkin, Velk::Core::TIValue<bool>* useGlobalInput,
    Velk::Core::TIValue<bool>* useGlobalOutput, Velk::Core::TIValue<bool>* midiFeedback)
    : CWidgetEventsTarget(CFrameWindow::GetEventsTarget())
    , m_general(skinPath, useGlobalSkin, refreshRate)
    , m_input(message, inputParams, inputSettings, useGlobalInput)
    , m_output(message, outputParams, outputSettings, useGlobalOutput)
{
    m_input.SetMIDIFeedback(midiFeedback);
    m_output.SetOutput(true);
    m_general.SetOwnerWindow(this);
    // Return presses "Ok" wherever the focus is but on another button;
    // Escape is "Cancel".
    m_defaultButtons.SetDefaultButton(&m_okButton);
    SetCloseOnEscape(true);
}

CPluginSettingsDialog::~CPluginSettingsDialog()
{
    // The manager is the base's: it lets go of the buttons before they go.
    m_defaultButtons.Clear();
    if (m_okConnection)
        m_okButton.GetClickedEvent()->RemoveListener(m_okConnection.get());
    if (m_cancelConnection)
        m_cancelButton.GetClickedEvent()->RemoveListener(m_cancelConnection.get());
    DestroySystemObject();
}

bool CPluginSettingsDialog::OnCreate(const Velk::GUI::IWindowCreateEvent& event)
{
    return BuildContent(event);
}

bool CPluginSettingsDialog::BuildContent(const Velk::GUI::IWindowCreateEvent& event)
{
    const HCURSOR saved = GetCursor();
    SetCursor(LoadCursorW(nullptr, reinterpret_cast<const WCHAR*>(IDC_APPSTARTING)));
    const bool created = CWidgetEventsTarget::OnCreate(event);
    Velk::GUI::IWidget* client = GetContentWidget();
    if (!created || !client) {
        SetCursor(saved);
        return created;
    }
    using Velk::Layout::CLayoutOptions;
    Velk::GUI::CWidgetLayoutCell root(client, 4, 4, 4, Velk::Layout::kLayoutVertical);
    root.SetAutoSize(true);
    m_tabs.CreateUnder(client);
    // The strip repaints when it takes or loses the focus: never over the page.
    SetWindowLongPtrW(m_tabs.GetHandle(), GWL_STYLE, GetWindowLongPtrW(m_tabs.GetHandle(), GWL_STYLE) | WS_CLIPCHILDREN);
    root.AddCell(new Velk::GUI::CWidgetLayoutCell(&m_tabs, 0, 0, 0, Velk::Layout::kLayoutVertical), CLayoutOptions(),
                 true);
    m_hasGeneral = m_general.HasRefreshRate() || m_general.IsSkinSettingsShown();
    auto addPage = [this](Velk::GUI::ICreatableWidget& page, const char* label) {
        page.SetSize(Velk::Core::C2DSize(695, 510));
        page.SetPosition(Velk::Core::C2DPoint(5, 24));
        m_tabs.AddPage(&page, label, false);
    };
    if (m_hasGeneral)
        addPage(m_general, "General");
    if (m_input.GetSettingsCount() > 0)
        addPage(m_input, "Control Input");
    if (m_output.GetSettingsCount() > 0)
        addPage(m_output, "Control Output");
    m_tabs.SetSize(Velk::Core::C2DSize(710, 540));
    m_okButton.CreateUnder(client);
    m_okButton.SetText("Ok");
    m_cancelButton.CreateUnder(client);
    m_cancelButton.SetText("Cancel");
    auto* buttons = new Velk::Layout::CGroupLayoutCell(0, 0, 2, 2, 5, Velk::Layout::kLayoutHorizontal);
    buttons->AddCell(new Velk::GUI::CWidgetLayoutCell(&m_okButton, 0, 0, 0, Velk::Layout::kLayoutVertical),
                     CLayoutOptions(), true);
    buttons->AddCell(new Velk::GUI::CWidgetLayoutCell(&m_cancelButton, 0, 0, 0, Velk::Layout::kLayoutVertical),
                     CLayoutOptions(), true);
    CLayoutOptions right;
    right.SetHAlign(Velk::Core::Align::Right);
    root.AddCell(buttons, right, true);
    root.SetOrigin(Velk::Core::C2DDoublePoint());
    // The window takes the size of its content, which does not follow a
    // size the user gives: no sizing border, no maximise.
    SetWindowLongPtrW(m_window, GWL_STYLE,
                      GetWindowLongPtrW(m_window, GWL_STYLE) & ~LONG_PTR(WS_THICKFRAME | WS_MAXIMIZEBOX));
    const Velk::Core::C2DSize content = root.GetContentSize();
    RECT frame {0, 0, content.width, content.height};
    AdjustWindowRectEx(&frame, DWORD(GetWindowLongPtrW(m_window, GWL_STYLE)), FALSE,
                       DWORD(GetWindowLongPtrW(m_window, GWL_EXSTYLE)));
    SetWindowPos(m_window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (!m_okConnection) {
        m_okConnection = std::make_unique<Velk::Core::TCommand<CPluginSettingsDialog>>(this, &CPluginSettingsDialog::OnOk);
        m_okButton.GetClickedEvent()->AddListener(m_okConnection.get());
    }
    if (!m_cancelConnection) {
        m_cancelConnection =
            std::make_unique<Velk::Core::TCommand<CPluginSettingsDialog>>(this, &CPluginSettingsDialog::OnCancel);
        m_cancelButton.GetClickedEvent()->AddListener(m_cancelConnection.get());
    }
    SetCursor(saved);
    return true;
}

void CPluginSettingsDialog::OnDestroy(const Velk::GUI::IEvent& event)
{
    m_lastTab = m_tabs.GetSelection();
    m_tabs.RemoveAllPages();
    CWidgetEventsTarget::OnDestroy(event);
    // The modal loop may be waiting for a message: wake it to see the window gone.
    PostMessageW(nullptr, WM_NULL, 0, 0);
}

void CPluginSettingsDialog::SelectTab(int index)
{
    if (index < 0)
        return;
    if (!m_hasGeneral && index > 0)
        --index;
    if (index < m_tabs.GetPageCount())
        m_tabs.SetSelection(index);
}

bool CPluginSettingsDialog::DoModal()
{
    RunModal(true);
    return m_accepted;
}

void CPluginSettingsDialog::OnOk()
{
    m_accepted = true;
    DestroySystemObject();
}

void CPluginSettingsDialog::OnCancel()
{
    m_accepted = false;
    DestroySystemObject();
}

bool CPluginSettingsDialog::SerializeTo(Velk::Serialization::IWriteDataStream& stream) const
{
    const int version = 0;
    auto& tabs = const_cast<Velk::GUI::Widgets::CTabWidget&>(m_tabs);
    const int tab = tabs.IsCreated() ? tabs.GetSelection() : m_lastTab;
    const bool a = stream.WriteInt("v", version);
    const bool b = stream.WriteInt("tab", tab);
    return a && b;
}

bool CPluginSettingsDialog::DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream)
{
    int version = 0;
    int tab = 0;
    if (!stream.ReadInt("v", version) || !stream.ReadInt("tab", tab))
        return false;
    if (tab >= 0 && tab < m_tabs.GetPageCount())
        m_tabs.SetSelection(tab);
    return true;
}

} // namespace Velk::Audio::Plugin
