#pragma once

#include "audio/dsp/core/ITransportInfo.h"
#include "audio/dsp/midi/CBufferMIDITarget.h"
#include "audio/dsp/resampler/CMultiChannelResampler.h"
#include "audio/dsp/streams/CDynamicAudioStream.h"
#include "audio/plugin/hosting/IAudioPlugin.h"

#include <memory>
#include <vector>

namespace Velk::Audio::PluginHost {

// A channel list over stream pointers that the owner sets per block.
class CStreamPointers : public Velk::Audio::DSP::IAudioStreams
{
public:
    int32_t GetCount() const override { return int32_t(m_streams.size()); }
    const Velk::Audio::DSP::IAudioStream* GetAt(int32_t index) const override { return m_streams[size_t(index)]; }
    Velk::Audio::DSP::IAudioStream* GetAt(int32_t index) override { return m_streams[size_t(index)]; }
    std::vector<Velk::Audio::DSP::IAudioStream*>& Get() { return m_streams; }

private:
    std::vector<Velk::Audio::DSP::IAudioStream*> m_streams;
};

// The first n events of a MIDI buffer.
class CMIDIEventsPrefix : public Velk::Audio::MIDI::IConstMIDIEvents
{
public:
    void Set(const Velk::Audio::MIDI::IConstMIDIEvents* events, int32_t count)
    {
        m_events = events;
        m_count = count;
    }
    int32_t GetCount() const override { return m_count; }
    const Velk::Audio::MIDI::IConstMIDIEvent* GetAt(int32_t index) const override { return m_events->GetAt(index); }

private:
    const Velk::Audio::MIDI::IConstMIDIEvents* m_events = nullptr;
    int32_t m_count = 0;
};

// The host transport seen from the plug-in's oversampled, delayed time base.
class CLocalTransportInfoWrapper : public Velk::Audio::DSP::ITransportInfo
{
public:
    CLocalTransportInfoWrapper(const Velk::Audio::DSP::ITransportInfo& host, double ratio, double inputLatency,
                               double sampleRate)
        : m_host(host), m_ratio(ratio), m_inputLatency(inputLatency), m_sampleRate(sampleRate)
    {
    }
    double GetTempo() const override { return m_host.GetTempo(); }
    int32_t GetTimeSignatureNumerator() const override { return m_host.GetTimeSignatureNumerator(); }
    int32_t GetTimeSignatureDenominator() const override { return m_host.GetTimeSignatureDenominator(); }
    bool IsPlaying() const override { return m_host.IsPlaying(); }
    bool IsLooping() const override { return m_host.IsLooping(); }
    bool IsRecording() const override { return m_host.IsRecording(); }
    int64_t GetPositionInSamples() const override;
    double GetPositionInSeconds() const override;
    double GetMusicalPosition() const override;
    double GetBarStartPosition() const override { return m_host.GetBarStartPosition(); }
    double GetLoopStart() const override { return m_host.GetLoopStart(); }
    double GetLoopEnd() const override { return m_host.GetLoopEnd(); }
    int32_t GetSMPTEFrameRate() const override { return m_host.GetSMPTEFrameRate(); }
    double GetSMPTEOffset() const override { return m_host.GetSMPTEOffset(); }

private:
    const Velk::Audio::DSP::ITransportInfo& m_host;
    double m_ratio;
    double m_inputLatency;
    double m_sampleRate;
};

// Runs a hosted plug-in at a multiple of the host's rate: owns the wrapped
// plug-in, forwards everything and replaces only its processor.
class CAudioPluginWrapper : public Velk::Audio::Plugin::IAudioPlugin
{
public:
    class CAudioProcessorWrapper : public Velk::Audio::Plugin::IAudioProcessor
    {
    public:
        CAudioProcessorWrapper(Velk::Audio::Plugin::IAudioProcessor& inner, double ratio, int32_t quality);
        ~CAudioProcessorWrapper() override;

        const Velk::Audio::DSP::IProcessInfo& GetProcessInfo() const override { return m_inner.GetProcessInfo(); }
        const Velk::Audio::DSP::IIOConfiguration& GetIOConfiguration() const override
        {
            return m_inner.GetIOConfiguration();
        }
        int32_t GetTailSize() const override;
        int32_t GetLatency() const override;
        void Initialize(double sampleRate, const Velk::Audio::Plugin::CProcessorSetup& setup) override;
        void Start() override { m_inner.Start(); }
        void Process(const Velk::Audio::Plugin::CProcessBlock& block) override;
        void Reset() override { m_inner.Reset(); }
        void Stop() override { m_inner.Stop(); }
        void SetBypass(bool bypassed) override { m_inner.SetBypass(bypassed); }
        bool IsBypassed() const override { return m_inner.IsBypassed(); }
        Velk::Core::IEventProvider* GetBypassEvents() override { return m_inner.GetBypassEvents(); }
        const Velk::Audio::Plugin::IPluginParams* GetParams() const override
        {
            return static_cast<const Velk::Audio::Plugin::IAudioProcessor&>(m_inner).GetParams();
        }
        Velk::Audio::Plugin::IPluginParams* GetParams() override { return m_inner.GetParams(); }
        const Velk::Audio::Plugin::IPluginParams* GetOutputParams() const override
        {
            return static_cast<const Velk::Audio::Plugin::IAudioProcessor&>(m_inner).GetOutputParams();
        }
        Velk::Audio::Plugin::IPluginParams* GetOutputParams() override { return m_inner.GetOutputParams(); }
        void SetParamValue(int32_t index, double value) override { m_inner.SetParamValue(index, value); }

        double GetInputLatency() const { return m_inputLatency; }
        double GetOutputLatency() const { return m_outputLatency; }

    private:
        Velk::Audio::Plugin::IAudioProcessor& m_inner;
        double m_ratio;
        int32_t m_quality;
        double m_sampleRate = 1.0;
        std::unique_ptr<Velk::Audio::DSP::CMultiChannelResampler> m_up;
        std::unique_ptr<Velk::Audio::DSP::CMultiChannelResampler> m_down;
        double m_inputLatency = 0.0;
        double m_outputLatency = 0.0;
        std::vector<Velk::Audio::DSP::CDynamicAudioStream> m_overIn;
        std::vector<Velk::Audio::DSP::CDynamicAudioStream> m_overOut;
        std::vector<Velk::Audio::DSP::CDynamicAudioStream> m_scratch;
        CStreamPointers m_overInView;
        CStreamPointers m_overOutView;
        CStreamPointers m_inputView;
        CStreamPointers m_outputView;
        Velk::Audio::MIDI::CBufferMIDITarget m_midiIn;
        Velk::Audio::MIDI::CBufferMIDITarget m_midiOut;
        CMIDIEventsPrefix m_midiInPrefix;
    };

    // Takes the wrapped plug-in.
    CAudioPluginWrapper(Velk::Audio::Plugin::IAudioPlugin* plugin, double ratio, int32_t quality);
    ~CAudioPluginWrapper() override;

    const Velk::Audio::DSP::IConstFilterProductInfo& GetProductInfo() const override
    {
        return m_plugin->GetProductInfo();
    }
    Velk::Audio::Plugin::IAudioProcessor* GetProcessor() override { return m_processor.get(); }
    Velk::Audio::Plugin::IPluginEditor* GetEditor() override { return m_plugin->GetEditor(); }
    const Velk::Audio::Plugin::IPresets* GetPresets() const override { return m_plugin->GetPresets(); }
    Velk::System::IFileLoader* GetPresetLoader() override { return m_plugin->GetPresetLoader(); }
    Velk::System::IFileSaver* GetPresetSaver() override { return m_plugin->GetPresetSaver(); }
    Velk::Audio::Plugin::IPresetsManager* GetPresetsManager() override { return m_plugin->GetPresetsManager(); }
    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override
    {
        return m_plugin->SerializeTo(stream);
    }
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override
    {
        return m_plugin->DeSerializeFrom(stream);
    }

    Velk::Audio::Plugin::IAudioPlugin* GetWrappedPlugin() const { return m_plugin; }

private:
    Velk::Audio::Plugin::IAudioPlugin* m_plugin;
    std::unique_ptr<CAudioProcessorWrapper> m_processor;
};

// Nearest integer, halves away from zero.
inline int32_t Near(double x)
{
    return int32_t(x >= 0.0 ? x + 0.5 : x - 0.5);
}

} // namespace Velk::Audio::PluginHost
