#pragma once

#include "audio/plugin/hosting/IAudioProcessor.h"
#include "audio/pluginhost/core/CHostParamBase.h"
#include "audio/pluginhost/vst2/VSTAbi.h"
#include "core/events/CEventProvider.h"

#include <memory>
#include <string>
#include <vector>

namespace Velk::Audio::VSTHost {

class CVSTHostParamAdapter;

// The description of one VST 2.x parameter: normalised 0..1 values shown as
// percentages, unless the plug-in supplies its own texts.
class CVSTParamInfoAdapter : public virtual Velk::DataModel::Objects::IConstParamInfo,
                             public virtual Velk::DataModel::Objects::IParamValueToText
{
public:
    explicit CVSTParamInfoAdapter(const CVSTHostParamAdapter& owner) : m_owner(owner) {}
    CVSTParamInfoAdapter(const CVSTParamInfoAdapter& other);

    const char* GetName() const override { return m_name.c_str(); }
    const char* GetComment() const override { return ""; }
    const Velk::Runtime::IClonableNamedObjectsFactory* GetMetaDataFactory() const override { return nullptr; }
    Velk::Core::IEventProvider* GetEventProvider() const override { return &m_changed; }
    int GetType() const override { return Velk::DataModel::Objects::kParamTypeContinuous; }
    const char* GetUnit() const override { return m_unit.c_str(); }
    Velk::DataModel::Objects::IParamValueToText* GetValueToText() const override
    {
        return const_cast<CVSTParamInfoAdapter*>(this);
    }
    Velk::DataModel::Objects::IParamPositionMapper* GetPositionMapper() const override
    {
        return const_cast<PluginHost::CIdentityPositionMapper*>(&m_mapper);
    }
    double GetMin() const override { return 0.0; }
    double GetDefault() const override { return 0.0; }
    double GetMax() const override { return 1.0; }

    void ValueToText(double value, char** text) const override;
    bool TextToValue(const char* text, double* value) const override;
    IParamValueToText* Clone() const override { return new CVSTParamInfoAdapter(*this); }

    // Reads name and unit again and probes the plug-in's own texts.
    void Refresh();
    bool UsesVendorTexts() const { return m_vendorTexts; }
    void SetVendorTexts(bool vendor) { m_vendorTexts = vendor; }
    bool UsesPercentTexts() const { return m_percentTexts; }

private:
    const CVSTHostParamAdapter& m_owner;
    std::string m_name;
    std::string m_unit;
    mutable Velk::Core::CEventProvider m_changed;
    PluginHost::CIdentityPositionMapper m_mapper;
    bool m_vendorTexts = false;
    bool m_percentTexts = true;
};

// One VST 2.x parameter as a model parameter. Host-side changes go through
// the host callback like the plug-in's own automation, so listeners see both
// the same way.
class CVSTHostParamAdapter : public PluginHost::CHostParamBase
{
public:
    CVSTHostParamAdapter(int32_t index, AEffect* effect, HostCallbackProc callback);
    ~CVSTHostParamAdapter() override = default;

    double GetValue() const override;
    void SetValue(double value) override;
    void BeginCapture() override;
    void EndCapture() override;
    const Velk::DataModel::Objects::IConstParamInfo& GetInfo() const override { return m_info; }
    char* GetValueAsText() const override;
    void SetValueFromText(const char* text) override;

    // From the host callback.
    void OnChangedByPlugin() { NotifyValueChanged(); }
    void OnBeginEdit() { NotifyBeginCapture(); }
    void OnEndEdit() { NotifyEndCapture(); }

    void UseVendorTexts(bool vendor);
    int32_t GetIndex() const { return m_index; }
    AEffect* GetEffect() const { return m_effect; }
    const std::string& GetLabel() const { return m_label; }
    // The display text (display and label, or the percentage).
    std::string GetDisplayText() const;

private:
    int32_t m_index;
    AEffect* m_effect;
    HostCallbackProc m_callback;
    std::string m_label;
    CVSTParamInfoAdapter m_info;
};

// The parameters of one effect, one per parameter index at creation.
class CVSTHostParamsAdapter : public Velk::Audio::Plugin::IPluginParams
{
public:
    CVSTHostParamsAdapter(AEffect* effect, HostCallbackProc callback);

    int32_t GetCount() const override { return int32_t(m_params.size()); }
    const Velk::Audio::Plugin::IPluginParam* GetAt(int32_t index) const override { return m_params[size_t(index)].get(); }
    Velk::Audio::Plugin::IPluginParam* GetAt(int32_t index) override { return m_params[size_t(index)].get(); }

    CVSTHostParamAdapter* GetAdapter(int32_t index)
    {
        return index >= 0 && size_t(index) < m_params.size() ? m_params[size_t(index)].get() : nullptr;
    }
    void UseVendorTexts(bool vendor);

private:
    std::vector<std::unique_ptr<CVSTHostParamAdapter>> m_params;
};

} // namespace Velk::Audio::VSTHost
