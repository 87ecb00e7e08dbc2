#pragma once

#include "audio/plugin/hosting/IAudioPlugin.h"

#include <vector>

namespace Velk::Audio::Plugin {

class CAudioPluginInternalsBase;

// The plug-in core seen as a hosted plug-in, so that a skin of the plug-in
// can host the plug-in itself (a "self_plugin" custom property): its product
// information, presets and parameters. Processing and the life cycle do
// nothing (the core runs itself); it has no editor and no preset files, and
// keeps no state of its own (the core's state holds the property that holds
// this wrapper). The core outlives the wrapper.
class CAudioPluginCoreWrapper : public IAudioPlugin
{
public:
    explicit CAudioPluginCoreWrapper(CAudioPluginInternalsBase& core);
    ~CAudioPluginCoreWrapper() override;

    const Velk::Audio::DSP::IConstFilterProductInfo& GetProductInfo() const override;
    IAudioProcessor* GetProcessor() override { return &m_processor; }
    IPluginEditor* GetEditor() override { return nullptr; }
    // The core's presets are files, reached through its presets manager.
    const IPresets* GetPresets() const override { return nullptr; }
    Velk::System::IFileLoader* GetPresetLoader() override { return nullptr; }
    Velk::System::IFileSaver* GetPresetSaver() override { return nullptr; }
    IPresetsManager* GetPresetsManager() override;
    bool SerializeTo(Velk::Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream&) override { return true; }

private:
    // A fixed list of the core's parameters.
    class CParams : public IPluginParams
    {
    public:
        int32_t GetCount() const override { return int32_t(m_items.size()); }
        const IPluginParam* GetAt(int32_t index) const override { return Item(index); }
        IPluginParam* GetAt(int32_t index) override { return Item(index); }
        std::vector<IPluginParam*> m_items;

    private:
        IPluginParam* Item(int32_t index) const
        {
            return index >= 0 && size_t(index) < m_items.size() ? m_items[size_t(index)] : nullptr;
        }
    };

    class CProcessor : public IAudioProcessor
    {
    public:
        explicit CProcessor(CAudioPluginInternalsBase& core);
        const Velk::Audio::DSP::IProcessInfo& GetProcessInfo() const override;
        const Velk::Audio::DSP::IIOConfiguration& GetIOConfiguration() const override;
        int32_t GetTailSize() const override { return 0; }
        int32_t GetLatency() const override { return 0; }
        void Initialize(double, const CProcessorSetup&) override {}
        void Start() override {}
        void Process(const CProcessBlock&) override {}
        void Reset() override {}
        void Stop() override {}
        void SetBypass(bool) override {}
        bool IsBypassed() const override { return false; }
        Velk::Core::IEventProvider* GetBypassEvents() override { return nullptr; }
        const IPluginParams* GetParams() const override { return &m_params; }
        IPluginParams* GetParams() override { return &m_params; }
        const IPluginParams* GetOutputParams() const override { return &m_outputParams; }
        IPluginParams* GetOutputParams() override { return &m_outputParams; }
        void SetParamValue(int32_t index, double value) override;

    private:
        CAudioPluginInternalsBase& m_core;
        CParams m_params;
        CParams m_outputParams;
    };

    CAudioPluginInternalsBase& m_core;
    CProcessor m_processor;
};

} // namespace Velk::Audio::Plugin
