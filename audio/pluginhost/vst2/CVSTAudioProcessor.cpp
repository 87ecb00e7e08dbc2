#include "audio/pluginhost/vst2/CVSTAudioProcessor.h"

#include "audio/dsp/core/ITransportInfo.h"
#include "audio/dsp/midi/MIDIMessages.h"
#include "audio/pluginhost/core/HostStreams.h"
#include "audio/pluginhost/core/HostingUtilities.h"
#include "audio/pluginhost/vst2/CVSTPluginAdapter.h"
#include "core/system/ILock.h"

#include <algorithm>
#include <cstring>
#include <ctime>

namespace VelkExt::VSTPlugin::VSTUtils {

using Velk::Audio::MIDI::IConstMIDIEvent;

// The list: a count, a reserved word and one event pointer per record.
constexpr size_t kListBytes = sizeof(VstEvents) + sizeof(VstEvent*) * size_t(CVSTMIDITarget::kMaxEvents);

// The records and the list are zero-filled and present from the start.
CVSTMIDITarget::CVSTMIDITarget()
    : m_records(size_t(kMaxEvents)), m_sysEx(size_t(kSysExBuffers))
{
    for (auto& buffer : m_sysEx)
        buffer.reserve(kSysExBufferSize);
    m_list = static_cast<VstEvents*>(Velk::Audio::PluginHost::AllocatePrefaulted(kListBytes));
}

CVSTMIDITarget::~CVSTMIDITarget()
{
    Velk::Audio::PluginHost::FreePrefaulted(m_list, kListBytes);
}

bool CVSTMIDITarget::ReceiveEvent(const IConstMIDIEvent& event)
{
    const int count = m_list->numEvents;
    if (count >= kMaxEvents)
        return false;
    const int size = event.GetSize();
    const uint8_t* data = event.GetData();
    if (size <= 0 || !data)
        return false;
    const int bytes = std::min(size, 4);
    bool sysEx = true;
    for (int i = 0; i < bytes && sysEx; ++i)
        sysEx = data[i] < 0x80 || data[i] == 0xF0 || data[i] == 0xF7;
    if (!sysEx && size > 3)
        return false;

    CRecord& record = m_records[size_t(count)];
    std::memset(static_cast<void*>(&record), 0, sizeof(CRecord));
    if (sysEx) {
        int start = 0;
        if (data[0] == 0xF0) {
            if (!m_sysExOpen) {
                if (m_sysExInUse >= kSysExBuffers)
                    return false;
                ++m_sysExInUse;
            }
            m_sysEx[size_t(m_sysExInUse - 1)].clear();
            m_sysExOpen = true;
        } else if (!m_sysExOpen) {
            return true; // stray continuation bytes
        }
        std::vector<uint8_t>& buffer = m_sysEx[size_t(m_sysExInUse - 1)];
        bool closed = false;
        for (int i = start; i < bytes; ++i) {
            if (buffer.size() >= kMaxSysExSize) {
                // Refused rather than grown without bound: the message is dropped.
                buffer.clear();
                m_sysExOpen = false;
                --m_sysExInUse;
                return false;
            }
            buffer.push_back(data[i]);
            if (data[i] == 0xF7) {
                closed = true;
                break;
            }
        }
        if (!closed)
            return true;
        m_sysExOpen = false;
        record.sysEx.type = static_cast<decltype(record.sysEx.type)>(Velk::Audio::VSTHost::kSysExEventType);
        record.sysEx.byteSize = int(sizeof(VstMidiSysexEvent));
        record.sysEx.dumpBytes = VstIntPtr(buffer.size());
        record.sysEx.sysexDump = reinterpret_cast<char*>(buffer.data());
        record.sysEx.deltaFrames = int(event.GetTime());
    } else {
        record.midi.type = static_cast<decltype(record.midi.type)>(Velk::Audio::VSTHost::kMidiEventType);
        record.midi.byteSize = int(sizeof(VstMidiEvent));
        std::memcpy(record.midi.midiData, data, size_t(bytes));
        record.midi.deltaFrames = int(event.GetTime());
    }
    m_list->events[count] = reinterpret_cast<VstEvent*>(&record);
    m_list->numEvents = count + 1;
    return true;
}

bool CVSTMIDITarget::ReceiveEvents(const Velk::Audio::MIDI::IConstMIDIEvents& events)
{
    for (int32_t i = 0; i < events.GetCount(); ++i)
        if (!ReceiveEvent(*events.GetAt(i)))
            return false;
    return true;
}

void CVSTMIDITarget::EndBlock()
{
    m_list->numEvents = 0;
    if (m_sysExOpen && m_sysExInUse > 0) {
        // The open message moves to the first buffer for the next block.
        if (m_sysExInUse > 1)
            std::swap(m_sysEx[0], m_sysEx[size_t(m_sysExInUse - 1)]);
        m_sysExInUse = 1;
    } else {
        m_sysExInUse = 0;
        m_sysExOpen = false;
    }
}

} // namespace VelkExt::VSTPlugin::VSTUtils

namespace Velk::Audio::VSTHost {

using Velk::Audio::DSP::CDynamicAudioStream;
using Velk::Audio::Plugin::CProcessBlock;
using Velk::Audio::Plugin::CProcessorSetup;
namespace PH = Velk::Audio::PluginHost;

namespace {

constexpr int kSliceSize = 1024;

// A speaker arrangement with room for n speakers (8 at least).
class CSpeakerArrangement
{
public:
    explicit CSpeakerArrangement(int channels)
    {
        const int room = std::max(channels, 8);
        const size_t bytes = offsetof(VstSpeakerArrangement, speakers) + size_t(room) * sizeof(VstSpeakerProperties);
        m_storage.assign((bytes + 7) / 8, 0);
        auto* a = Get();
        a->type = channels == 0 ? -1 : channels == 1 ? 0 : channels == 2 ? 1 : -2;
        a->numChannels = channels;
        for (int i = 0; i < channels; ++i)
            a->speakers[i].type = 0x7fffffff;
    }
    VstSpeakerArrangement* Get() { return reinterpret_cast<VstSpeakerArrangement*>(m_storage.data()); }

private:
    std::vector<uint64_t> m_storage;
};

int64_t NowNanoseconds()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int SmpteRateCode(int32_t code)
{
    static const int kTable[12] = {0, 0, 1, 2, 4, 3, 5, 10, 11, 12, 13, 0};
    return code >= 0 && code < 12 ? kTable[code] : 0;
}

std::string PinLabel(AEffect* effect, int opcode, int index)
{
    VstPinProperties pin {};
    if (Dispatch(effect, opcode, index, 0, &pin) == 0)
        return std::string();
    return PH::MakeValidUTF8(pin.label, sizeof(pin.label));
}

} // namespace

CVSTAudioProcessor::CVSTAudioProcessor(AEffect* effect, HostCallbackProc callback)
    : m_effect(effect), m_params(effect, callback),
      m_processInfo(effect ? std::max(effect->numInputs, 0) : 0, effect ? std::max(effect->numOutputs, 0) : 0),
      m_outputQueue(CVSTMIDITargetCapacity())
{
    m_outputQueue.growable = false;
    NoteLatency();
    m_sampleRate = GetVSTDefaultSampleRate();
    m_time.sampleRate = m_sampleRate;
    CompleteTimeInfo();
    const int32_t inputs = m_processInfo.GetInputs().GetCount();
    const int32_t outputs = m_processInfo.GetOutputs().GetCount();
    for (int32_t i = 0; i < inputs; ++i) {
        const std::string label = PinLabel(effect, Eff::kGetInputProperties, i);
        if (!label.empty())
            m_processInfo.GetInputsCollection().GetStorage().data[i].SetName(label.c_str());
    }
    for (int32_t i = 0; i < outputs; ++i) {
        const std::string label = PinLabel(effect, Eff::kGetOutputProperties, i);
        if (!label.empty())
            m_processInfo.GetOutputsCollection().GetStorage().data[i].SetName(label.c_str());
    }
    m_current = m_processInfo;
    SizeChannels(inputs, outputs, kSliceSize);
    char bypass[] = "bypass";
    char timeInfo[] = "receiveTimeInfo";
    char cockos[] = "hasCockosExtensions";
    m_supportsBypass = Dispatch(effect, Eff::kCanDo, 0, 0, bypass) == 1;
    m_wantsTime.store(Dispatch(effect, Eff::kCanDo, 0, 0, timeInfo) == 1);
    if (Dispatch(effect, Eff::kCanDo, 0, 0, cockos) != 0)
        m_params.UseVendorTexts(true);
}

CVSTAudioProcessor::~CVSTAudioProcessor() = default;

int CVSTAudioProcessor::CVSTMIDITargetCapacity()
{
    return VelkExt::VSTPlugin::VSTUtils::CVSTMIDITarget::kMaxEvents;
}

void CVSTAudioProcessor::SizeChannels(int32_t inputs, int32_t outputs, int32_t samples)
{
    m_inputs.assign(size_t(std::max(inputs, 0)), nullptr);
    m_outputs.assign(size_t(std::max(outputs, 0)), nullptr);
    PH::SizeScratch(m_scratchIn, size_t(std::max(inputs, 0)), samples);
    PH::SizeScratch(m_scratchOut, size_t(std::max(outputs, 0)), samples);
}

int32_t CVSTAudioProcessor::GetTailSize() const
{
    const VstIntPtr tail = Dispatch(m_effect, Eff::kGetTailSize);
    if (tail == 0)
        return -1;
    if (tail == 1)
        return 0;
    return int32_t(tail);
}

int32_t CVSTAudioProcessor::GetLatency() const
{
    return m_latency.load(std::memory_order_relaxed);
}

void CVSTAudioProcessor::NoteLatency()
{
    const int32_t latency = RecordLatency();
    if (latency != m_latency.load(std::memory_order_relaxed))
        m_latency.store(latency, std::memory_order_relaxed);
}

void CVSTAudioProcessor::Initialize(double sampleRate, const CProcessorSetup& setup)
{
    Stop();
    m_sampleRate = sampleRate;
    m_processLevel.store(setup.offline ? 4 : 0);
    Dispatch(m_effect, Eff::kSetSampleRate, 0, 0, nullptr, float(sampleRate));
    m_maxBlockSize = setup.maxBlockSize < 1 ? 0 : setup.maxBlockSize;
    const int32_t sent = m_maxBlockSize > 0 ? m_maxBlockSize : kSliceSize;
    Dispatch(m_effect, Eff::kSetBlockSize, 0, sent);

    const int32_t pluginIn = m_effect ? std::max(m_effect->numInputs, 0) : 0;
    const int32_t pluginOut = m_effect ? std::max(m_effect->numOutputs, 0) : 0;
    const int32_t nIn = setup.inputsCount < 0 ? pluginIn : std::min(pluginIn, setup.inputsCount);
    const int32_t nOut = setup.outputsCount < 0 ? pluginOut : std::min(pluginOut, setup.outputsCount);
    CSpeakerArrangement in(nIn), out(nOut);
    if (Dispatch(m_effect, Eff::kSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(in.Get()), out.Get()) != 0) {
        m_current.SetInputsCount(nIn);
        m_current.SetOutputsCount(nOut);
    } else {
        m_current = m_processInfo;
    }

    Start();
    SizeChannels(pluginIn, pluginOut, sent);
    m_delays.Init(0, std::min(pluginIn, pluginOut));
    NoteLatency();
    m_delays.SetDelay(PH::BoundedLatency(GetLatency(), m_sampleRate));
}

void CVSTAudioProcessor::Start()
{
    if (m_resumed)
        return;
    m_resumed = true;
    Dispatch(m_effect, Eff::kMainsChanged, 0, 1);
    NoteLatency();
}

void CVSTAudioProcessor::Stop()
{
    if (!m_resumed)
        return;
    m_resumed = false;
    Dispatch(m_effect, Eff::kMainsChanged, 0, 0);
}

void CVSTAudioProcessor::SetBypass(bool bypassed)
{
    if (m_supportsBypass)
        Dispatch(m_effect, Eff::kSetBypass, 0, bypassed ? 1 : 0);
    const bool previous = m_bypassed.exchange(bypassed);
    if (previous != bypassed)
        m_bypassEvents.Notify();
}

Velk::Core::IEventProvider* CVSTAudioProcessor::GetBypassEvents()
{
    if (m_supportsBypass)
        return nullptr;
    Velk::Core::IEventProvider& events = m_bypassEvents;
    return &events;
}

void CVSTAudioProcessor::SetParamValue(int32_t index, double value)
{
    if (CVSTHostParamAdapter* param = m_params.GetAdapter(index))
        param->SetValue(value);
}

int32_t CVSTAudioProcessor::GetBlockSize() const
{
    if (m_maxBlockSize > 0)
        return m_maxBlockSize;
    const int32_t told = GetVSTDefaultBlockSize();
    return told > 0 ? told : 1024;
}

VstIntPtr CVSTAudioProcessor::GetTimeInfoAddress()
{
    m_wantsTime.store(true);
    return reinterpret_cast<VstIntPtr>(&m_time);
}

void CVSTAudioProcessor::CompleteTimeInfo()
{
    m_time.nanoSeconds = double(NowNanoseconds());
    m_time.flags |= TimeFlags::kNanosValid;
    if (m_time.tempo != 0.0) {
        m_time.flags |= TimeFlags::kTempoValid;
    } else {
        m_time.tempo = 100.0;
        m_time.flags &= ~TimeFlags::kTempoValid;
    }
    if (m_time.timeSigNumerator != 0 && m_time.timeSigDenominator != 0) {
        m_time.flags |= TimeFlags::kTimeSigValid | TimeFlags::kBarsValid | TimeFlags::kPpqPosValid;
    } else {
        m_time.flags &= ~TimeFlags::kTimeSigValid;
        m_time.flags |= TimeFlags::kBarsValid | TimeFlags::kPpqPosValid;
        m_time.timeSigNumerator = 4;
        m_time.timeSigDenominator = 4;
    }
}

void CVSTAudioProcessor::UpdateTimeInfo(const Velk::Audio::DSP::ITransportInfo* transport)
{
    const int32_t previousFlags = m_time.flags;
    std::memset(&m_time, 0, sizeof(m_time));
    m_time.sampleRate = m_sampleRate;
    if (transport) {
        m_time.samplePos = double(transport->GetPositionInSamples());
        m_time.tempo = transport->GetTempo();
        m_time.timeSigNumerator = transport->GetTimeSignatureNumerator();
        m_time.timeSigDenominator = transport->GetTimeSignatureDenominator();
        m_time.ppqPos = transport->GetMusicalPosition();
        m_time.barStartPos = transport->GetBarStartPosition();
        int32_t bits = 0;
        if (transport->IsPlaying())
            bits |= TimeFlags::kTransportPlaying;
        if (transport->IsRecording())
            bits |= TimeFlags::kRecording;
        m_time.flags = bits;
        const int32_t previousBits = previousFlags & (TimeFlags::kTransportPlaying | TimeFlags::kRecording);
        if (bits != previousBits)
            m_time.flags |= TimeFlags::kTransportChanged;
        if (transport->IsLooping()) {
            m_time.cycleStartPos = transport->GetLoopStart();
            m_time.cycleEndPos = transport->GetLoopEnd();
            m_time.flags |= TimeFlags::kCycleActive | TimeFlags::kCyclePosValid;
        }
        m_time.smpteOffset = int32_t(transport->GetSMPTEOffset() * 80.0);
        const int32_t code = transport->GetSMPTEFrameRate();
        m_time.smpteFrameRate = SmpteRateCode(code);
        if (code != 0)
            m_time.flags |= TimeFlags::kSmpteValid;
        m_time.smpteOffsetCopy = m_time.smpteOffset;
        m_time.smpteFrameRateCopy = m_time.smpteFrameRate;
    }
    CompleteTimeInfo();
}

bool CVSTAudioProcessor::BypassByHost(const CProcessBlock& block)
{
    const int32_t latency = PH::BoundedLatency(RecordLatency(), m_sampleRate);
    m_delays.SetDelay(latency);
    if (m_bypassed.load()) {
        m_delays.ProcessBlock(block);
        if (block.midiInput && block.midiOutput)
            block.midiOutput->ReceiveEvents(*block.midiInput);
        return true;
    }
    // Without latency a bypass needs no history: the inputs are copied only
    // when they will be wanted.
    if (latency > 0)
        m_delays.Feed(block);
    return false;
}

void CVSTAudioProcessor::Process(const CProcessBlock& block)
{
    const int n = std::max(block.samplesCount, 0);
    m_processLevel.store(Velk::Audio::Plugin::IsOfflineBlock(block) ? 4 : 0);
    const int32_t pluginIn = m_effect ? std::max(m_effect->numInputs, 0) : 0;
    const int32_t pluginOut = m_effect ? std::max(m_effect->numOutputs, 0) : 0;
    if (size_t(pluginIn) > m_inputs.size() || size_t(pluginOut) > m_outputs.size())
        SizeChannels(pluginIn, pluginOut, n);

    if (m_wantsTime.load())
        UpdateTimeInfo(block.transport);

    {
        Velk::Core::CScopedLock lock(m_outputLock);
        m_outputTarget = block.midiOutput;
        m_inProcess = true;
        if (m_outputTarget && m_outputQueue.GetCount() > 0)
            m_outputTarget->ReceiveEvents(m_outputQueue.GetEvents());
        m_outputQueue.Clear();
    }

    const bool bypassedByHost = !m_supportsBypass && BypassByHost(block);
    if (!bypassedByHost) {
        if (block.midiInput)
            for (int32_t i = 0; i < block.midiInput->GetCount(); ++i)
                m_midiIn.ReceiveEvent(*block.midiInput->GetAt(i));
        if (m_midiIn.GetCount() > 0)
            Dispatch(m_effect, Eff::kProcessEvents, 0, 0, m_midiIn.GetList());

        for (int32_t i = 0; i < pluginIn; ++i) {
            const float* direct = PH::DirectInput(block.inputs, i, n);
            m_inputs[size_t(i)] =
                direct ? const_cast<float*>(direct) : PH::FillScratchInput(m_scratchIn[size_t(i)], block.inputs, i, n);
        }
        for (int32_t i = 0; i < pluginOut; ++i) {
            float* direct = PH::DirectOutput(block.outputs, i, n);
            m_outputs[size_t(i)] = direct ? direct : PH::ScratchOutput(m_scratchOut[size_t(i)], n);
        }
        if (m_effect && m_effect->processReplacing && n > 0) {
            if (m_maxBlockSize > 0 || n <= kSliceSize) {
                m_effect->processReplacing(m_effect, m_inputs.data(), m_outputs.data(), n);
            } else {
                for (int done = 0; done < n;) {
                    const int slice = std::min(kSliceSize, n - done);
                    m_effect->processReplacing(m_effect, m_inputs.data(), m_outputs.data(), slice);
                    for (auto& p : m_inputs)
                        p += slice;
                    for (auto& p : m_outputs)
                        p += slice;
                    done += slice;
                }
            }
            // Many plug-ins tell their latency only once running.
            NoteLatency();
        }
        if (block.outputs) {
            const int32_t count = std::min(block.outputs->GetCount(), m_current.GetOutputs().GetCount());
            for (int32_t i = 0; i < std::min(count, pluginOut); ++i) {
                Velk::Audio::DSP::IAudioStream* out = block.outputs->GetAt(i);
                if (out && !PH::DirectOutput(block.outputs, i, n) && m_scratchOut[size_t(i)].GetSamplesCount() >= n)
                    PH::CopyToStream(m_scratchOut[size_t(i)].GetConstSamples(), *out, n);
            }
        }
        m_midiIn.EndBlock();
    }

    Velk::Core::CScopedLock lock(m_outputLock);
    m_outputTarget = nullptr;
    m_inProcess = false;
    m_outputQueue.Clear();
}

VstIntPtr CVSTAudioProcessor::ReceiveOutputEvents(const VstEvents* events)
{
    if (!events || events->numEvents <= 0)
        return 0;
    Velk::Core::CScopedLock lock(m_outputLock);
    Velk::Audio::MIDI::IMIDITarget* target = m_outputTarget;
    if (!target) {
        if (m_inProcess)
            return 0;
        target = &m_outputQueue;
    }
    bool all = true;
    for (int i = 0; i < events->numEvents; ++i) {
        const VstEvent* e = events->events[i];
        if (!e)
            continue;
        if (e->type == kMidiEventType) {
            const auto* m = reinterpret_cast<const VstMidiEvent*>(e);
            Velk::Audio::MIDI::CMIDIEvent event(m->midiData[0], m->midiData[1], m->midiData[2], double(m->deltaFrames), 3);
            event.GetData()[3] = m->midiData[3];
            all = target->ReceiveEvent(event) && all;
        } else if (e->type == kSysExEventType) {
            const auto* s = reinterpret_cast<const VstMidiSysexEvent*>(e);
            // The count is 32 bits in plug-ins; the header's wider field is not theirs above that.
            const int32_t length = int32_t(uint32_t(uint64_t(s->dumpBytes) & 0xFFFFFFFFu));
            if (!s->sysexDump || length <= 0)
                continue;
            for (int32_t k = 0; k < length; k += 4) {
                Velk::Audio::MIDI::CMIDIEvent piece(0, 0, 0, double(s->deltaFrames), 4);
                for (int32_t b = 0; b < 4 && k + b < length; ++b)
                    piece.GetData()[b] = uint8_t(s->sysexDump[k + b]);
                all = target->ReceiveEvent(piece) && all;
            }
        }
    }
    return all ? 1 : 0;
}

} // namespace Velk::Audio::VSTHost
