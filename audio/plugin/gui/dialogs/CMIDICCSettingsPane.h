#pragma once

// A MIDI control settings page of the plug-in settings dialog ("Control
// Input" or "Control Output"): one row per parameter with its MIDI switch,
// channel, controller number, Learn button, response curve and range, the
// "All Parameters" masters above them and the page's switches on top.
#include "audio/plugin/gui/publishing/CaptureWrappers.h"
#include "core/containers/IVector.h"
#include "datamodel/capture/TIValue.h"
#include "gui/controls/CScrollablePane.h"
#include "gui/core/CWidgetBase.h"
#include "gui/lightwidgets/CLightWidgetAdapter.h"

#include <memory>
#include <vector>

namespace Velk::DataModel::Objects {
class CCaptureParamLink;
class CMultipleCaptureParamLink;
} // namespace Velk::DataModel::Objects

namespace Velk::Graphics {
class IFont;
}

namespace Velk::Core {
class IEnable;
}

namespace Velk::Audio::Plugin {

class IConstMIDICCMessage;
class IMIDICCSetting;

class CMIDICCSettingsPane : public Velk::GUI::Widgets::CScrollablePane, public Velk::GUI::CWidgetEventsTarget
{
public:
    // Nothing given is owned; the use-global copy may be null.
    CMIDICCSettingsPane(const IConstMIDICCMessage* message, const std::vector<const IConstParamCapture*>* params,
                        Velk::Containers::IVector<IMIDICCSetting>* settings, Velk::Core::TIValue<bool>* useGlobal);
    ~CMIDICCSettingsPane() override;
    CMIDICCSettingsPane(const CMIDICCSettingsPane&) = delete;
    CMIDICCSettingsPane& operator=(const CMIDICCSettingsPane&) = delete;

    void SetOutput(bool output) { m_output = output; }
    bool IsOutput() const { return m_output; }
    void SetMIDIFeedback(Velk::Core::TIValue<bool>* feedback) { m_feedback = feedback; }
    int GetSettingsCount() const { return m_settings ? m_settings->GetCount() : 0; }

    Velk::GUI::IWidgetEventsTarget* GetEventsTarget() override { return this; }
    bool OnCreate(const Velk::GUI::IWindowCreateEvent& event) override;
    void OnDestroy(const Velk::GUI::IEvent& event) override;

    bool BuildContent();
    void RemoveContent();
    void LinkEnabledStateToUseGlobalSetting(Velk::Core::IEnable& control);

    // What was built, for the dialog's users and tests: the header texts in
    // order, the native controls, the number of parameter rows.
    const std::vector<std::string>& GetHeaderTexts() const { return m_headerTexts; }
    const std::vector<std::unique_ptr<Velk::GUI::CWidget>>& GetControls() const { return m_controls; }
    int GetRowCount() const { return m_rowCount; }
    Velk::GUI::CLightWidgetAdapter& GetContentHost() { return m_contentHost; }
    size_t GetLearnLinkCount() const { return m_learnLinks.size(); }

    // The 13 response labels, curve 0 first.
    static const char* const kResponseLabels[13];

private:
    // The scroll bars the content needs at the pane's size, no more.
    void ShowNeededScrollBars(const Velk::Core::C2DSize& content);
    using Value = IConstParamCapture;
    using Param = IParamCapture;
    template <class T>
    T* Keep(T* value)
    {
        m_values.emplace_back(value);
        return value;
    }
    template <class T>
    T* AddControl(T* control);
    Velk::DataModel::Objects::CMultipleCaptureParamLink* NewLink();
    void FillResponses(Velk::GUI::CWidget& list);

    const IConstMIDICCMessage* m_message;
    const std::vector<const IConstParamCapture*>* m_params;
    Velk::Containers::IVector<IMIDICCSetting>* m_settings;
    Velk::Core::TIValue<bool>* m_useGlobal;
    Velk::Core::TIValue<bool>* m_feedback = nullptr;
    bool m_output = false;
    std::unique_ptr<Velk::Graphics::IFont> m_headerFont;
    std::unique_ptr<Velk::Graphics::IFont> m_allFont;
    Velk::GUI::CLightWidgetAdapter m_contentHost;
    std::vector<std::unique_ptr<Velk::DataModel::Objects::CCaptureParamLink>> m_learnLinks;
    std::vector<std::unique_ptr<Velk::DataModel::Objects::CMultipleCaptureParamLink>> m_links;
    std::vector<std::unique_ptr<Velk::GUI::CWidget>> m_controls;
    std::vector<std::unique_ptr<Value>> m_values;
    Velk::DataModel::Objects::CMultipleCaptureParamLink* m_enableLink = nullptr;
    std::vector<std::string> m_headerTexts;
    int m_rowCount = 0;
};

} // namespace Velk::Audio::Plugin
