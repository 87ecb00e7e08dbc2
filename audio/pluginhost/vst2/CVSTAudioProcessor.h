#pragma once

#include "audio/dsp/delay/CMultiChannelDelay.h"
#include "audio/dsp/io/CProcessInfo.h"
#include "audio/dsp/midi/CBufferMIDITarget.h"
#include "audio/dsp/streams/CDynamicAudioStream.h"
#include "audio/plugin/hosting/IAudioProcessor.h"
#include "audio/pluginhost/core/PrefaultedMemory.h"
#include "audio/pluginhost/vst2/CVSTHostParamsAdapter.h"
#include "audio/pluginhost/vst2/VSTAbi.h"
#include "core/system/CCriticalSection.h"
#include "core/system/CMTEventProvider.h"

#include <atomic>
#include <memory>
#include <vector>

namespace VelkExt::VSTPlugin::VSTUtils {

// Turns framework MIDI events into the event list a VST 2.x plug-in takes.
// Records and system-exclusive buffers are made up front, so converting
// allocates nothing unless a system-exclusive message outgrows its buffer.
class CVSTMIDITarget : public Velk::Audio::MIDI::IMIDITarget
{
public:
    static constexpr int kMaxEvents = 32000;
    static constexpr int kSysExBuffers = 64;
    static constexpr size_t kSysExBufferSize = 4096;
    // A message longer than this is refused instead of grown further.
    static constexpr size_t kMaxSysExSize = 1 << 20;

    CVSTMIDITarget();
    CVSTMIDITarget(const CVSTMIDITarget&) = delete;
    CVSTMIDITarget& operator=(const CVSTMIDITarget&) = delete;
    ~CVSTMIDITarget() override;

    bool ReceiveEvent(const Velk::Audio::MIDI::IConstMIDIEvent& event) override;
    bool ReceiveEvents(const Velk::Audio::MIDI::IConstMIDIEvents& events) override;

    VstEvents* GetList() { return m_list; }
    int GetCount() const { return m_list->numEvents; }
    bool IsSysExOpen() const { return m_sysExOpen; }
    // After a plug-in call: the list empties; a message still being assembled
    // stays for the next block.
    void EndBlock();

private:
    union CRecord
    {
        VstMidiEvent midi;
        VstMidiSysexEvent sysEx;
    };

    std::vector<CRecord, Velk::Audio::PluginHost::TPrefaultedAllocator<CRecord>> m_records;
    std::vector<std::vector<uint8_t>> m_sysEx;
    int m_sysExInUse = 0;
    bool m_sysExOpen = false;
    VstEvents* m_list = nullptr;
};

} // namespace VelkExt::VSTPlugin::VSTUtils

namespace Velk::Audio::VSTHost {

// One hosted VST 2.x plug-in as a framework processor: set-up, streams to
// channel pointers, MIDI both ways, time information and bypass.
class CVSTAudioProcessor : public Velk::Audio::Plugin::IAudioProcessor
{
public:
    CVSTAudioProcessor(AEffect* effect, HostCallbackProc callback);
    ~CVSTAudioProcessor() override;
    CVSTAudioProcessor(const CVSTAudioProcessor&) = delete;
    CVSTAudioProcessor& operator=(const CVSTAudioProcessor&) = delete;

    const Velk::Audio::DSP::IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
    const Velk::Audio::DSP::IIOConfiguration& GetIOConfiguration() const override { return m_current; }
    int32_t GetTailSize() const override;
    int32_t GetLatency() const override;
    void Initialize(double sampleRate, const Velk::Audio::Plugin::CProcessorSetup& setup) override;
    void Start() override;
    void Process(const Velk::Audio::Plugin::CProcessBlock& block) override;
    void Reset() override {}
    void Stop() override;
    void SetBypass(bool bypassed) override;
    bool IsBypassed() const override { return m_bypassed.load(); }
    Velk::Core::IEventProvider* GetBypassEvents() override;
    const Velk::Audio::Plugin::IPluginParams* GetParams() const override { return &m_params; }
    Velk::Audio::Plugin::IPluginParams* GetParams() override { return &m_params; }
    const Velk::Audio::Plugin::IPluginParams* GetOutputParams() const override { return nullptr; }
    Velk::Audio::Plugin::IPluginParams* GetOutputParams() override { return nullptr; }
    void SetParamValue(int32_t index, double value) override;

    // For the host callback.
    VstIntPtr GetTimeInfoAddress();
    int32_t GetBlockSize() const;
    int32_t GetProcessLevel() const { return m_processLevel.load(); }
    double GetSampleRate() const { return m_sampleRate; }
    VstIntPtr ReceiveOutputEvents(const VstEvents* events);
    CVSTHostParamsAdapter& GetParamsAdapter() { return m_params; }
    bool SupportsBypass() const { return m_supportsBypass; }
    bool WantsTimeInfo() const { return m_wantsTime.load(); }
    // On the thread that calls the plug-in (its I/O-changed call included):
    // takes the latency the plug-in's record holds now.
    void NoteLatency();

private:
    static int CVSTMIDITargetCapacity();
    void UpdateTimeInfo(const Velk::Audio::DSP::ITransportInfo* transport);
    void CompleteTimeInfo();
    void SizeChannels(int32_t inputs, int32_t outputs, int32_t samples);
    bool BypassByHost(const Velk::Audio::Plugin::CProcessBlock& block);
    int32_t RecordLatency() const { return m_effect ? m_effect->initialDelay : 0; }

    AEffect* m_effect;
    CVSTHostParamsAdapter m_params;
    Velk::Audio::DSP::CProcessInfo m_processInfo;
    Velk::Audio::DSP::CIOConfiguration m_current;
    double m_sampleRate = 44100.0;
    int32_t m_maxBlockSize = 0;
    std::atomic<int32_t> m_processLevel {0};
    // The record's latency as last taken: plug-ins set it from any of their
    // threads, often only once running, so other threads read this copy.
    std::atomic<int32_t> m_latency {0};
    Velk::Audio::DSP::CMultiChannelDelay m_delays;
    std::vector<float*> m_inputs;
    std::vector<float*> m_outputs;
    // Inputs and outputs have scratch channels of their own, so a plug-in never
    // reads an input that it has already overwritten.
    std::vector<Velk::Audio::DSP::CDynamicAudioStream> m_scratchIn;
    std::vector<Velk::Audio::DSP::CDynamicAudioStream> m_scratchOut;
    VelkExt::VSTPlugin::VSTUtils::CVSTMIDITarget m_midiIn;
    Velk::System::CCriticalSection m_outputLock {Velk::System::ELockKind::PluginHosting};
    Velk::Audio::MIDI::IMIDITarget* m_outputTarget = nullptr;
    bool m_inProcess = false;
    Velk::Audio::MIDI::CBufferMIDITarget m_outputQueue;
    Velk::System::CMTEventProvider m_bypassEvents;
    bool m_resumed = false;
    std::atomic<bool> m_bypassed {false};
    bool m_supportsBypass = false;
    std::atomic<bool> m_wantsTime {false};
    CVSTTimeRecord m_time {};
    int32_t m_lastTransportBits = 0;
};

} // namespace Velk::Audio::VSTHost
