#include "appengine/actions/CShowMessageBoxAction.h"

#include "appengine/access/ActionClasses.h"
#include "appengine/actions/ContentAccess.h"
#include "core/files/ConfinedFiles.h"
#include "appengine/actions/FindObjectOfType.h"
#include "datamodel/actions/IAction.h"
#include "gui/windows/MessageBox.h"

#include <cstring>

namespace Velk::AppEngine::GUIActions {

CShowMessageBoxAction::CShowMessageBoxAction(SSettings settings)
    : m_settings(std::move(settings))
{
}

bool CShowMessageBoxAction::Connect(IAppModelConnect& connection)
{
    Disconnect();
    bool all = true;
    for (int i = 0; i < m_settings.buttonCount; ++i) {
        all = m_actions[i].Connect(connection, m_settings.actionIds[i], GetMessageLog(),
                                   Velk::Runtime::ModelInterfaceIds::kConstAction, "action") &&
              all;
    }
    all = m_resultParam.Connect(connection, m_settings.resultParamId, GetMessageLog(),
                                Velk::Runtime::ModelInterfaceIds::kCaptureParam, "writable parameter") &&
          all;
    return all;
}

void CShowMessageBoxAction::Disconnect()
{
    for (auto& action : m_actions)
        action.Reset();
    m_resultParam.Reset();
}

void CShowMessageBoxAction::Execute()
{
    Velk::GUI::CMessageBoxDescription description;
    description.text = m_settings.message.c_str();
    description.caption = m_settings.title.c_str();
    for (int i = 0; i < m_settings.buttonCount; ++i)
        description.labels[i] = m_settings.labels[i].c_str();
    description.labelCount = m_settings.buttonCount;
    description.timeoutSeconds = m_settings.timeout;
    description.severity = m_settings.style;
    // A box is modal over the window: it opens in answer to the user's
    // click or key given to the window, one at a time (a click on the window
    // under it asks for another). Else its text goes to the log, once, as a
    // warning: a box asked for while the skin loads does not fail the load.
    const char* refusal = nullptr;
    if (!GetAuthority().MayRunAction(ActionClass::kOpensDialog, this))
        refusal = "not shown, a skin opens a box only in answer to a click or a key.";
    else if (!GetAuthority().BeginContentBox())
        refusal = "not shown, another message box of the skin is open.";
    if (refusal) {
        std::string box = m_settings.title.empty() ? m_settings.message : m_settings.title + ": " + m_settings.message;
        if (box.size() > 200)
            box = box.substr(0, 200) + "...";
        if (Velk::Core::IMessageLog* log = GetRunLog())
            m_refusals.To(log)->Log(
                1, ("'DisplayMessageBox': \"" + Velk::System::PrintablePath(box) + "\" " + refusal).c_str(), 0);
        return;
    }
    const int answer = Velk::GUI::ShowMessageBox(description);
    GetAuthority().EndContentBox();
    const int index = answer < 0 ? m_settings.closeButton : answer;
    // The box is modal: what it names may have gone while it was shown.
    if (m_resultParam.IsPresentOrTell(GetRunLog(), "DisplayMessageBox"))
        WriteWithCapture(m_resultParam, index);
    if (index >= 0 && index <= 3 && m_actions[index].IsPresentOrTell(GetRunLog(), "DisplayMessageBox") &&
        m_actions[index])
        m_actions[index]->Execute();
}

CShowMessageBoxAction::SSettings
CShowMessageBoxActionFactory::ReadSettings(const Velk::Containers::IConstNamedAttributes& attributes)
{
    CShowMessageBoxAction::SSettings settings;
    settings.title = ReadAttribute(attributes, "title");
    settings.message = ReadAttribute(attributes, "message");
    const std::string style = ReadAttribute(attributes, "style", "info");
    settings.style = style == "none" ? 0 : style == "error" ? 2 : style == "warning" ? 3 : 1;
    if (const char* timeout = attributes.GetValue("timeout")) {
        int value = -1;
        if (std::strcmp(timeout, "true") == 0)
            settings.timeout = 1;
        else if (std::strcmp(timeout, "false") == 0)
            settings.timeout = 0;
        else if (*timeout && Velk::CoreUtilities::ParseInt(timeout, value) == int32_t(std::strlen(timeout)))
            settings.timeout = value;
    }
    const char* buttonNames[] = {"button0", "button1", "button2", "button3"};
    for (int i = 0; i < 4; ++i) {
        const char* label = attributes.GetValue(buttonNames[i]);
        if (!label)
            break;
        settings.labels[i] = label;
        settings.actionIds[i] = ReadAttribute(attributes, (std::string(buttonNames[i]) + "_action_id").c_str());
        settings.buttonCount = i + 1;
    }
    const std::string close = ReadAttribute(attributes, "close_button");
    for (int i = 0; i < 4; ++i)
        if (close == buttonNames[i])
            settings.closeButton = i;
    settings.resultParamId = ReadAttribute(attributes, "result_param_id");
    return settings;
}

ICustomAction* CShowMessageBoxActionFactory::CreateAction(const Velk::Containers::IConstNamedAttributes& attributes)
{
    return new CShowMessageBoxAction(ReadSettings(attributes));
}

} // namespace Velk::AppEngine::GUIActions
