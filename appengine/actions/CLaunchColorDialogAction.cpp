#include "appengine/actions/CLaunchColorDialogAction.h"

#include "appengine/actions/FindObjectOfType.h"
#include "datamodel/actions/IAction.h"
#include "gui/windows/IWindow.h"

#include <algorithm>

namespace Velk::AppEngine::GUIActions {

namespace {

constexpr const char* kWidgetInterfaceId = "{38101C8C-BF9A-4DC9-A467-2ED34D14D7CB}";

template <class T>
void FindSilently(TModelObjectRef<T>& ref, IAppModelConnect& connection, const char* id, const char* interfaceId)
{
    ref.Connect(connection, id, nullptr, interfaceId, nullptr);
}

} // namespace

void CLaunchColorDialogAction::CColorCallback::OnColor(const Velk::Graphics::CColor3& color)
{
    const uint8_t bytes[] = {color.r, color.g, color.b};
    IWritableParam* params[] = {r, g, b};
    for (int i = 0; i < 3; ++i)
        if (params[i])
            params[i]->SetValue(static_cast<double>(static_cast<float>(bytes[i]) * 0.003921569f));
}

CLaunchColorDialogAction::CLaunchColorDialogAction(std::string colorId)
    : m_colorId(std::move(colorId))
{
}

uint8_t CLaunchColorDialogAction::ToByte(double value)
{
    const float scaled = std::clamp(static_cast<float>(value) * 255.0f, 0.0f, 255.0f);
    return static_cast<uint8_t>(scaled + 0.5f);
}

bool CLaunchColorDialogAction::Connect(IAppModelConnect& connection)
{
    FindSilently(m_beginCapture, connection, "gui.BeginCapture", Velk::Runtime::ModelInterfaceIds::kConstAction);
    FindSilently(m_endCapture, connection, "gui.EndCapture", Velk::Runtime::ModelInterfaceIds::kConstAction);
    FindSilently(m_widget, connection, "velkUI.widget", kWidgetInterfaceId);
    if (m_colorId.empty())
        return false;
    TModelObjectRef<IWritableParam>* slots[] = {&m_callback.r, &m_callback.g, &m_callback.b};
    const char* suffixes[] = {".r", ".g", ".b"};
    for (int i = 0; i < 3; ++i)
        slots[i]->Connect(connection, m_colorId + suffixes[i], GetMessageLog(),
                          Velk::Runtime::ModelInterfaceIds::kCaptureParam, "writable param");
    return m_callback.r && m_callback.g && m_callback.b;
}

void CLaunchColorDialogAction::Disconnect()
{
    for (auto* ref : {&m_callback.r, &m_callback.g, &m_callback.b})
        ref->Reset();
    m_widget.Reset();
    m_beginCapture.Reset();
    m_endCapture.Reset();
    m_busy = false;
}

void CLaunchColorDialogAction::Execute()
{
    if (m_busy || !AllPresentOrTell(GetRunLog(), "DisplayColorDialog", m_callback.r, m_callback.g, m_callback.b) ||
        !m_callback.r || !m_callback.g || !m_callback.b)
        return;
    m_busy = true;
    const Velk::Graphics::CColor3 initial{ToByte(m_callback.r->GetValue()), ToByte(m_callback.g->GetValue()),
                                          ToByte(m_callback.b->GetValue())};
    if (m_beginCapture)
        m_beginCapture->Execute();
    Velk::GUI::Dialogs::CColorDialog dialog;
    dialog.SetInitialColor(&initial);
    IWritableParam* params[] = {m_callback.r, m_callback.g, m_callback.b};
    for (IWritableParam* param : params)
        if (param)
            param->BeginCapture();
    // The dialog is owned by the skin's window when the widget is one.
    auto* owner = dynamic_cast<Velk::GUI::IWindow*>(m_widget.Get());
    if (!dialog.Run(owner, &m_callback))
        m_callback.OnColor(initial);
    // Looked up again: the dialog is modal.
    for (IWritableParam* param : {m_callback.r.Get(), m_callback.g.Get(), m_callback.b.Get()})
        if (param)
            param->EndCapture();
    if (m_endCapture)
        m_endCapture->Execute();
    m_busy = false;
}

ICustomAction* CLaunchColorDialogActionFactory::CreateAction(const Velk::Containers::IConstNamedAttributes& attributes)
{
    return new CLaunchColorDialogAction(ReadAttribute(attributes, "color_id"));
}

} // namespace Velk::AppEngine::GUIActions
