#pragma once

#include "audio/pluginhost/gui/CPluginParameterValueToStringAction.h"

namespace Velk::Audio::PluginHost {

// "PluginHost::PluginParameterStringToPosition": parses a text with the
// hosted parameter's own conversion and writes its normalised position to a
// skin parameter; with sync the text is rewritten in the parameter's own
// formatting, and a text edit is one gesture on the position parameter.
class CPluginParameterStringToValueAction : public Velk::AppEngine::CBaseCustomAction
{
public:
    explicit CPluginParameterStringToValueAction(SParameterConversionIds ids);
    ~CPluginParameterStringToValueAction() override;

    bool Connect(Velk::AppEngine::IAppModelConnect& registry) override;
    void Disconnect() override;
    void Execute() override;

    const SParameterConversionIds& GetIds() const { return m_ids; }

private:
    void OnWatchedChanged();
    void OnTextCaptureBegun();
    void OnTextCaptureEnded();

    SParameterConversionIds m_ids;
    const HostedPlugin::Faces::IConstCustom* m_property = nullptr;
    const HostedPlugin::Faces::IConstParam* m_index = nullptr;
    HostedPlugin::Faces::IParam* m_position = nullptr;
    HostedPlugin::Faces::IString* m_value = nullptr;
    bool m_busy = false;
    Velk::Core::TCommand<CPluginParameterStringToValueAction> m_syncHandler {
        this, &CPluginParameterStringToValueAction::OnWatchedChanged};
    Velk::Core::TCommand<CPluginParameterStringToValueAction> m_beginHandler {
        this, &CPluginParameterStringToValueAction::OnTextCaptureBegun};
    Velk::Core::TCommand<CPluginParameterStringToValueAction> m_endHandler {
        this, &CPluginParameterStringToValueAction::OnTextCaptureEnded};
    // Last: stopped before the handlers go.
    CFollowedObjects m_followed;
};

} // namespace Velk::Audio::PluginHost
