#pragma once

// The plug-in's settings dialog, built in code: a tab control with the pages
// "General", "Control Input" and "Control Output" (each only when there is
// something to show) and the buttons "Ok" and "Cancel". It edits working
// copies only; its opener commits them when it ends with "Ok".
#include "audio/plugin/gui/dialogs/CGeneralSettingsPane.h"
#include "audio/plugin/gui/dialogs/CMIDICCSettingsPane.h"
#include "core/events/TCommand.h"
#include "core/serialization/ISerialize.h"
#include "gui/controls/CButtons.h"
#include "gui/controls/CTabWidget.h"
#include "gui/windows/WindowClasses.h"

#include <memory>

namespace Velk::Audio::Plugin {

class CPluginSettingsDialog : public Velk::Serialization::ISerializable,
                              public Velk::GUI::CFrameWindow,
                              public Velk::GUI::CWidgetEventsTarget
{
public:
    CPluginSettingsDialog(const IConstMIDICCMessage* message, Velk::DataModel::CCaptureText* skinPath,
                          const std::vector<const IConstParamCapture*>* inputParams,
                          Velk::Containers::IVector<IMIDICCSetting>* inputSettings,
                          const std::vector<const IConstParamCapture*>* outputParams,
                          Velk::Containers::IVector<IMIDICCSetting>* outputSettings,
                          Velk::Core::TIValue<double>* refreshRate, Velk::Core::TIValue<bool>* useGlobalSkin,
                          Velk::Core::TIValue<bool>* useGlobalInput, Velk::Core::TIValue<bool>* useGlobalOutput,
                          Velk::Core::TIValue<bool>* midiFeedback);
    ~CPluginSettingsDialog() override;

    void SetSkinSettingsShown(bool shown) { m_general.SetSkinSettingsShown(shown); }
    // Counts the tabs as if all three were there (0 General, 1 Control
    // Input, 2 Control Output).
    void SelectTab(int index);
    // Runs the modal loop over the disabled owner; true when "Ok" ended it.
    bool DoModal();
    void OnOk();
    void OnCancel();
    bool IsAccepted() const { return m_accepted; }

    // ISerialize / IDeSerialize: the remembered tab.
    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override;

    // The window's events.
    Velk::GUI::IWidgetEventsTarget* GetEventsTarget() override { return this; }
    bool OnCreate(const Velk::GUI::IWindowCreateEvent& event) override;
    void OnDestroy(const Velk::GUI::IEvent& event) override;
    bool BuildContent(const Velk::GUI::IWindowCreateEvent& event);

    Velk::GUI::Widgets::CTabWidget& GetTabs() { return m_tabs; }
    CGeneralSettingsPane& GetGeneralPage() { return m_general; }
    CMIDICCSettingsPane& GetInputPage() { return m_input; }
    CMIDICCSettingsPane& GetOutputPage() { return m_output; }
    Velk::GUI::Widgets::CButton& GetOkButton() { return m_okButton; }
    Velk::GUI::Widgets::CButton& GetCancelButton() { return m_cancelButton; }
    bool HasGeneralTab() const { return m_hasGeneral; }

private:
    std::unique_ptr<Velk::Core::TCommand<CPluginSettingsDialog>> m_okConnection;
    std::unique_ptr<Velk::Core::TCommand<CPluginSettingsDialog>> m_cancelConnection;
    Velk::GUI::Widgets::CTabWidget m_tabs;
    CGeneralSettingsPane m_general;
    CMIDICCSettingsPane m_input;
    CMIDICCSettingsPane m_output;
    Velk::GUI::Widgets::CButton m_okButton;
    Velk::GUI::Widgets::CButton m_cancelButton;
    bool m_accepted = false;
    bool m_hasGeneral = false;
    int m_lastTab = -1;
};

} // namespace Velk::Audio::Plugin
