#pragma once

// What the two set-up dialogs share: a non-modal window that builds its
// controls from its own skin model when its native window is created and
// tears them down when it goes, forwards the gestures of its controls to a
// capture, and tells its opener when one begins.
#include "appengine/model/CSkinModel.h"
#include "core/events/CEventProvider.h"
#include "core/events/TCommand.h"
#include "datamodel/actions/CPostGuard.h"
#include "datamodel/links/CaptureLinkTypes.h"
#include "gui/lightwidgets/CLightWidgetAdapter.h"
#include "gui/windows/CWindow.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace Velk::Core {
class ICapture;
class IConstCapture;
class IEnable;
} // namespace Velk::Core
namespace Velk::DataModel::Objects {
class CParamInfo;
}
namespace Velk::Graphics {
class IFont;
}
namespace Velk::Layout {
class CTableLayoutCell;
}

namespace Velk::Audio::Plugin {

class IConstMIDICCMessage;

class CGUISetupDialogBase : public Velk::GUI::CWindow, public Velk::GUI::CWidgetEventsTarget
{
public:
    ~CGUISetupDialogBase() override;
    CGUISetupDialogBase(const CGUISetupDialogBase&) = delete;
    CGUISetupDialogBase& operator=(const CGUISetupDialogBase&) = delete;

    // A popup window with a caption and a close box, owned by `owner`.
    bool Create(HWND owner) override;
    Velk::GUI::IWidgetEventsTarget* GetEventsTarget() override { return this; }
    bool OnCreate(const Velk::GUI::IWindowCreateEvent& event) override { return BuildContent(event); }
    void OnDestroy(const Velk::GUI::IEvent& event) override;

    // The created event: builds the controls; false, having built nothing,
    // without a client area to build them in.
    bool BuildContent(const Velk::GUI::IWindowCreateEvent& event);
    // The native window goes: the learner stops, the controls go; the model
    // and its parameters stay for the next opening.
    void RemoveContent();
    void HookControlCapture(const Velk::Core::IConstCapture& control);
    void UnhookControlCaptures();
    // Told when a gesture begins on any control.
    Velk::Core::IEventProvider* GetGestureEvents() { return &m_gestureEvents; }

    Velk::AppEngine::CSkinModel& GetSkinModel() { return m_model; }
    const IConstMIDICCMessage* GetMessageSource() const { return m_source; }
    Velk::GUI::CLightWidgetAdapter& GetLightWidgetHost() { return m_host; }
    // The native controls built, in table order (tests).
    const std::vector<std::unique_ptr<Velk::GUI::CWidget>>& GetBuiltControls() const { return m_controls; }
    // The two header lines of every header cell, "" for an empty cell (tests).
    const std::vector<std::pair<std::string, std::string>>& GetHeaderTexts() const { return m_headers; }

protected:
    CGUISetupDialogBase(const IConstMIDICCMessage* source, Velk::Core::ICapture* capture);

    // Name, type, range and default of one of the dialog's parameters;
    // integers read typed text only when all of it is a whole number.
    static void DescribeParam(Velk::DataModel::Objects::CParamInfo& info, const char* name, int type, double min,
                              double max, double value);

    // The learner of the derived dialog, disabled when the window goes;
    // given by the derived constructor.
    void SetLearner(Velk::Core::IEnable* learner) { m_learner = learner; }
    virtual std::string MakeTitle() const = 0;
    // Adds the header row and the control row.
    virtual void FillTable(Velk::Layout::CTableLayoutCell& table) = 0;
    // The setting's change event, which may be told on any thread: the
    // model parameters follow `GetSettingEvents` instead, told on the
    // window's thread.
    void FollowSetting(Velk::Core::IEventProvider* settingEvents);
    Velk::Core::IEventProvider* GetSettingEvents() { return &m_settingChanged; }
    // Derived destructors run it first: the window and the model's
    // parameters go while the setting and the learner are still there.
    void TearDown();

    // Registered in the model, owned by it.
    bool AddModelParam(const char* id, Velk::DataModel::Objects::ICaptureParamObject* param);

    // Cells of the table's current row.
    void AddHeaderCell(Velk::Layout::CTableLayoutCell& table, const char* first, const char* second, bool secondBold);
    void AddEmptyCell(Velk::Layout::CTableLayoutCell& table, bool header);
    // Caption: a push-like button with it; null: a plain box.
    void AddCheckBox(Velk::Layout::CTableLayoutCell& table, const char* id, const char* caption);
    void AddEditBox(Velk::Layout::CTableLayoutCell& table, const char* id);
    void AddDropDownList(Velk::Layout::CTableLayoutCell& table, const char* id, const char* const* items, int count);
    void AddValueText(Velk::Layout::CTableLayoutCell& table, const char* id);

private:
    Velk::DataModel::Objects::ICaptureParamObject* FindParam(const char* id);
    void AddControlCell(Velk::Layout::CTableLayoutCell& table, Velk::GUI::CWidget* control);
    void OnBeginGesture();
    void OnEndGesture();
    void NotifyGesture() { m_gestureEvents.Notify(); }
    void OnSettingChanged();

    const IConstMIDICCMessage* m_source;
    Velk::Core::ICapture* m_capture;
    Velk::Core::IEnable* m_learner = nullptr;
    Velk::AppEngine::CSkinModel m_model;
    Velk::GUI::CLightWidgetAdapter m_host;
    std::vector<std::unique_ptr<Velk::GUI::CWidget>> m_controls;
    Velk::Core::TCommand<CGUISetupDialogBase> m_beginCaptureCommand;
    Velk::Core::TCommand<CGUISetupDialogBase> m_endCaptureCommand;
    std::vector<const Velk::Core::IConstCapture*> m_hooked;
    Velk::Core::CEventProvider m_gestureEvents;
    Velk::Core::TCommand<CGUISetupDialogBase> m_gestureNotifyCommand;
    std::vector<std::pair<std::string, std::string>> m_headers;
    Velk::Core::IEventProvider* m_settingEvents = nullptr;
    Velk::Core::TCommand<CGUISetupDialogBase> m_settingListener;
    Velk::Core::CEventProvider m_settingChanged;
    std::atomic<bool> m_settingNotifyPosted {false};
    Velk::DataModel::Objects::CPostGuard m_posted;
    // While the content is built.
    std::unique_ptr<Velk::Graphics::IFont> m_regularFont;
    std::unique_ptr<Velk::Graphics::IFont> m_boldFont;
};

} // namespace Velk::Audio::Plugin
