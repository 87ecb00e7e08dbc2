#include "audio/pluginhost/vst3/VST3Internal.h"

#include "audio/dsp/core/IOConfigurationQueries.h"
#include "audio/dsp/core/ITransportInfo.h"
#include "audio/dsp/midi/MIDIMessages.h"
#include "audio/pluginhost/core/HostStreams.h"
#include "audio/pluginhost/core/HostingUtilities.h"
#include "core/system/CMessageLoop.h"
#include "core/system/HeldLocks.h"
#include "core/system/IThreadInvoker.h"
#include "gui/core/ThreadInvokers.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <ctime>

namespace Velk::Audio::VST3Host {

using Velk::Audio::Plugin::CProcessBlock;
using Velk::Audio::Plugin::CProcessorSetup;
namespace PH = Velk::Audio::PluginHost;

std::string VST3TextToUTF8(const Vst::TChar* text, size_t room);

namespace {

constexpr int32 kNoMaximumChunk = 1024;
constexpr size_t kMaxConfigurations = 256;

// All processors share one message loop for their ticks.
struct CSharedLoop
{
    Velk::System::TMutex<Velk::System::ELockKind::PluginHosting> mutex;
    int references = 0;
    std::unique_ptr<Velk::System::CMessageLoop> loop;
};

CSharedLoop& SharedLoop()
{
    static CSharedLoop* shared = new CSharedLoop;
    return *shared;
}

Velk::System::CMessageLoop* AcquireLoop()
{
    CSharedLoop& s = SharedLoop();
    std::lock_guard lock(s.mutex);
    if (s.references++ == 0) {
        s.loop = std::make_unique<Velk::System::CMessageLoop>();
        s.loop->Start(-1.0f);
    }
    return s.loop.get();
}

void ReleaseLoop()
{
    CSharedLoop& s = SharedLoop();
    std::unique_ptr<Velk::System::CMessageLoop> last;
    {
        std::lock_guard lock(s.mutex);
        if (--s.references == 0)
            last = std::move(s.loop);
    }
    if (last)
        last->Stop();
}

std::atomic<bool> g_threadRefreshes {true};

double NowNanoseconds()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e9 + double(ts.tv_nsec);
}

int32 ChannelsOf(Vst::SpeakerArrangement a)
{
    return int32(std::popcount(uint64_t(a)));
}

uint8_t Clamp7(double v)
{
    return uint8_t(std::clamp(int(std::floor(v * 127.0 + 0.5)), 0, 127));
}

} // namespace

uint64_t SpeakerArrangementForCode(int32_t code)
{
    switch (code) {
    case 0: return 0x0;
    case 1: return 0x80000;
    case 2: return 0x3;
    case 3: return 0x7;
    case 4: return 0x107;
    case 5: return 0x37;
    case 6: return 0x3F;
    case 7: return 0x13F;
    case 8: return 0xFF;
    case 9: return 0x2D037;
    case 10: return 0x2D03F;
    case 11: return 0x2D83F;
    case 12: return 0x2F83F;
    case 13: return 0x2FE37;
    case 14: return 0x2FE3F;
    case 24: return 0x7307FFFF;
    default:
        if (code < 0 || code > 64)
            return 0;
        return code >= 64 ? ~uint64_t(0) : (uint64_t(1) << (code % 64)) - 1;
    }
}

CVST3AudioProcessor::CVST3AudioProcessor(Vst::IAudioProcessor* processor, Vst::IComponent* component,
                                         Vst::IEditController* controller)
    : m_params(controller), m_processor(processor), m_component(component), m_controller(controller),
      m_changesIn(m_params.GetTotalCount()), m_changesOut(m_params.GetTotalCount())
{
    for (FUnknown* u : {static_cast<FUnknown*>(processor), static_cast<FUnknown*>(component),
                        static_cast<FUnknown*>(controller)})
        if (u)
            u->addRef();
    if (controller) {
        void* mapping = nullptr;
        if (controller->queryInterface(Vst::IMidiMapping::iid, &mapping) == kResultOk)
            m_midiMapping = static_cast<Vst::IMidiMapping*>(mapping);
    }
    DiscoverConfigurations();

    std::fill(std::begin(m_programChange), std::end(m_programChange), -1);
    if (controller) {
        const int32 count = controller->getParameterCount();
        std::vector<int32> programParams;
        for (int32 i = 0; i < count; ++i) {
            Vst::ParameterInfo info {};
            if (controller->getParameterInfo(i, info) != kResultOk)
                continue;
            if (info.flags & Vst::ParameterInfo::kIsBypass)
                m_bypassIndex = i;
            if (info.flags & Vst::ParameterInfo::kIsProgramChange)
                programParams.push_back(i);
        }
        void* unitInfo = nullptr;
        if (!programParams.empty() && controller->queryInterface(Vst::IUnitInfo::iid, &unitInfo) == kResultOk) {
            auto* units = static_cast<Vst::IUnitInfo*>(unitInfo);
            Vst::UnitID channelUnits[16];
            bool answered[16] = {};
            for (int32 c = 0; c < 16; ++c)
                answered[c] = units->getUnitByBus(Vst::kEvent, Vst::kInput, 0, c, channelUnits[c]) == kResultOk;
            for (int32 index : programParams) {
                Vst::ParameterInfo info {};
                controller->getParameterInfo(index, info);
                for (int32 c = 0; c < 16; ++c) {
                    if (m_programChange[c] == -1 && answered[c] && channelUnits[c] == info.unitId) {
                        m_programChange[c] = index;
                        break;
                    }
                }
            }
            units->release();
        }
    }
    m_lastSent.resize(size_t(m_params.GetTotalCount()));
    for (int32 i = 0; i < m_params.GetTotalCount(); ++i)
        m_lastSent[size_t(i)] = m_params.GetCurrent(i);
    m_params.SetNotifier(this);
    if (m_bypassIndex >= 0 && controller) {
        OnBypassParam();
        m_params.GetAdapter(m_bypassIndex)->GetValueChangedEventProvider().AddListener(&m_bypassCommand);
    }
    m_guiThread = std::this_thread::get_id();
    m_latency.store(AskLatency());
    if (g_threadRefreshes.load()) {
        m_invoker = std::make_unique<Velk::GUI::CMainThreadInvoker>();
        m_invoker->ResetOnCurrentThread();
    }
    m_loop = AcquireLoop();
    m_loop->AddPreciseTimer(150.0, &m_idleCommand);
    m_loop->AddPreciseTimer(20.0, &m_updateCommand);
}

void SetVST3ThreadRefreshes(bool on)
{
    g_threadRefreshes.store(on);
}

CVST3AudioProcessor::~CVST3AudioProcessor()
{
    Teardown();
    if (m_bypassIndex >= 0)
        if (auto* p = m_params.GetAdapter(m_bypassIndex))
            p->GetValueChangedEventProvider().RemoveListener(&m_bypassCommand);
    if (m_loop)
        ReleaseLoop();
}

void CVST3AudioProcessor::Teardown()
{
    if (m_loop) {
        m_loop->RemovePreciseTimer(&m_idleCommand, false);
        m_loop->RemovePreciseTimer(&m_updateCommand, false);
    }
    m_params.Detach();
    // No tick runs any more: a refresh still pending is dropped.
    m_invoker.reset();
    std::lock_guard lock(m_processLock);
    for (FUnknown** u : {reinterpret_cast<FUnknown**>(&m_processor), reinterpret_cast<FUnknown**>(&m_component),
                         reinterpret_cast<FUnknown**>(&m_midiMapping), reinterpret_cast<FUnknown**>(&m_controller)}) {
        if (*u)
            (*u)->release();
        *u = nullptr;
    }
}

bool CVST3AudioProcessor::AddConfiguration(int32 inputBuses, int32 outputBuses, const CActivation& record)
{
    Velk::Audio::DSP::CIOConfiguration config;
    int32 totalIn = 0, totalOut = 0;
    for (int32 b = 0; b < inputBuses; ++b) {
        Vst::BusInfo info {};
        if (m_component->getBusInfo(Vst::kAudio, Vst::kInput, b, info) != kResultOk)
            continue;
        config.GetInputBusesCollection().GetStorage().SetSize(config.GetInputBuses().GetCount() + 1, false);
        config.GetInputBusesCollection().GetStorage().data[config.GetInputBuses().GetCount() - 1] =
            Velk::Audio::DSP::CBusInfo(info.channelCount, VST3TextToUTF8(info.name, 128).c_str(), totalIn);
        totalIn += info.channelCount;
    }
    for (int32 b = 0; b < outputBuses; ++b) {
        Vst::BusInfo info {};
        if (m_component->getBusInfo(Vst::kAudio, Vst::kOutput, b, info) != kResultOk)
            continue;
        config.GetOutputBusesCollection().GetStorage().SetSize(config.GetOutputBuses().GetCount() + 1, false);
        config.GetOutputBusesCollection().GetStorage().data[config.GetOutputBuses().GetCount() - 1] =
            Velk::Audio::DSP::CBusInfo(info.channelCount, VST3TextToUTF8(info.name, 128).c_str(), totalOut);
        totalOut += info.channelCount;
    }
    config.SetInputsCount(totalIn);
    config.SetOutputsCount(totalOut);
    const auto& list = m_processInfo.GetConfigurations();
    for (int32 k = 0; k < list.GetCount(); ++k) {
        const auto& other = *list.GetAt(k);
        const auto sameBuses = [](const auto& a, const auto& b) {
            if (a.GetCount() != b.GetCount())
                return false;
            for (int32 i = 0; i < a.GetCount(); ++i)
                if (a.GetAt(i)->GetChannelsCount() != b.GetAt(i)->GetChannelsCount() ||
                    a.GetAt(i)->GetAttribute() != b.GetAt(i)->GetAttribute())
                    return false;
            return true;
        };
        if (other.GetInputs().GetCount() == totalIn && other.GetOutputs().GetCount() == totalOut &&
            sameBuses(other.GetInputBuses(), config.GetInputBuses()) &&
            sameBuses(other.GetOutputBuses(), config.GetOutputBuses()))
            return false;
    }
    if (size_t(list.GetCount()) >= kMaxConfigurations)
        return false;
    m_processInfo.AddConfiguration(config);
    m_activations.push_back(record);
    return true;
}

void CVST3AudioProcessor::DiscoverConfigurations()
{
    if (!m_component || !m_processor)
        return;
    m_audioIn = std::max(m_component->getBusCount(Vst::kAudio, Vst::kInput), 0);
    m_audioOut = std::max(m_component->getBusCount(Vst::kAudio, Vst::kOutput), 0);
    m_eventIn = std::max(m_component->getBusCount(Vst::kEvent, Vst::kInput), 0);
    m_eventOut = std::max(m_component->getBusCount(Vst::kEvent, Vst::kOutput), 0);
    m_inBuffers.assign(size_t(m_audioIn), {});
    m_outBuffers.assign(size_t(m_audioOut), {});
    m_silentIn.assign(size_t(m_audioIn), {});
    m_silentOut.assign(size_t(m_audioOut), {});
    m_inPointers.assign(size_t(m_audioIn), {});
    m_outPointers.assign(size_t(m_audioOut), {});
    m_silentInPointers.assign(size_t(m_audioIn), {});
    m_silentOutPointers.assign(size_t(m_audioOut), {});

    // The default configuration: the buses up to the last active by default.
    CActivation record(size_t(m_audioIn + m_audioOut));
    int32 lastIn = -1, lastOut = -1;
    for (int32 dir = 0; dir < 2; ++dir) {
        const int32 count = dir == 0 ? m_audioIn : m_audioOut;
        for (int32 b = 0; b < count; ++b) {
            CBusRecord& r = record[size_t(dir == 0 ? b : m_audioIn + b)];
            Vst::BusInfo info {};
            if (m_component->getBusInfo(Vst::kAudio, dir == 0 ? Vst::kInput : Vst::kOutput, b, info) != kResultOk)
                continue;
            Vst::SpeakerArrangement arrangement = 0;
            r.arrangement = m_processor->getBusArrangement(dir == 0 ? Vst::kInput : Vst::kOutput, b, arrangement) ==
                                    kResultOk
                                ? arrangement
                                : SpeakerArrangementForCode(info.channelCount);
            r.active = (info.flags & Vst::BusInfo::kDefaultActive) != 0;
            if (r.active)
                (dir == 0 ? lastIn : lastOut) = b;
        }
    }
    AddConfiguration(lastIn + 1, lastOut + 1, record);
    const CActivation defaults = record;

    // Alternatives: every layout from mono to 7.1 per bus group.
    const int32 groups = (m_audioIn > 0) + (m_audioIn > 1) + (m_audioOut > 0) + (m_audioOut > 1);
    const int64_t combinations = groups > 0 ? int64_t(1) << (3 * groups) : 0;
    std::vector<Vst::SpeakerArrangement> ins(static_cast<size_t>(m_audioIn)), outs(static_cast<size_t>(m_audioOut));
    for (int64_t v = 0; v < combinations; ++v) {
        int32 codes[4];
        for (int32 g = 0; g < groups; ++g)
            codes[g] = int32((v >> (3 * g)) & 7) + 1;
        // Groups: main input, auxiliary inputs, main output, auxiliary outputs.
        std::vector<Vst::SpeakerArrangement> tried(size_t(m_audioIn + m_audioOut));
        const int32 mainOutGroup = (m_audioIn > 0) + (m_audioIn > 1);
        for (int32 b = 0; b < m_audioIn; ++b)
            tried[size_t(b)] = SpeakerArrangementForCode(codes[b == 0 ? 0 : 1]);
        for (int32 b = 0; b < m_audioOut; ++b)
            tried[size_t(m_audioIn + b)] = SpeakerArrangementForCode(codes[mainOutGroup + (b == 0 ? 0 : 1)]);
        for (int32 t = m_audioIn > 0 ? 1 : 0; t <= m_audioIn; ++t) {
            for (int32 o = m_audioOut > 0 ? 1 : 0; o <= m_audioOut; ++o) {
                for (int32 b = 0; b < m_audioIn; ++b)
                    ins[size_t(b)] = b < t ? tried[size_t(b)] : 0;
                for (int32 b = 0; b < m_audioOut; ++b)
                    outs[size_t(b)] = b < o ? tried[size_t(m_audioIn + b)] : 0;
                if (m_processor->setBusArrangements(ins.data(), m_audioIn, outs.data(), m_audioOut) != kResultOk)
                    continue;
                for (int32 i = t > 0 ? 1 : 0; i <= t; ++i) {
                    for (int32 j = o > 0 ? 1 : 0; j <= o; ++j) {
                        CActivation r(size_t(m_audioIn + m_audioOut));
                        for (int32 k = 0; k < m_audioIn; ++k)
                            r[size_t(k)] = {k < i, k < t ? tried[size_t(k)] : 0};
                        for (int32 k = 0; k < m_audioOut; ++k)
                            r[size_t(m_audioIn + k)] = {k < j, k < o ? tried[size_t(m_audioIn + k)] : 0};
                        AddConfiguration(i, j, r);
                    }
                }
            }
        }
    }
    // Back to the default layout until a set-up chooses.
    for (int32 b = 0; b < m_audioIn; ++b)
        ins[size_t(b)] = defaults[size_t(b)].arrangement;
    for (int32 b = 0; b < m_audioOut; ++b)
        outs[size_t(b)] = defaults[size_t(m_audioIn + b)].arrangement;
    if (m_audioIn + m_audioOut > 0)
        m_processor->setBusArrangements(ins.data(), m_audioIn, outs.data(), m_audioOut);
    if (m_processInfo.GetConfigurations().GetCount() > 0) {
        const auto& main = *m_processInfo.GetConfigurations().GetAt(0);
        m_processInfo.SetInputsCount(main.GetInputs().GetCount());
        m_processInfo.SetOutputsCount(main.GetOutputs().GetCount());
        m_processInfo.CopyInputBuses(main.GetInputBuses());
        m_processInfo.CopyOutputBuses(main.GetOutputBuses());
    }
}

const Velk::Audio::DSP::IIOConfiguration& CVST3AudioProcessor::GetIOConfiguration() const
{
    if (m_selected)
        return *m_selected;
    return m_processInfo;
}

int32_t CVST3AudioProcessor::GetTailSize() const
{
    return m_processor ? int32_t(m_processor->getTailSamples()) : 0;
}

int32_t CVST3AudioProcessor::GetLatency() const
{
    if (m_latencyChanged.load() && IsUpdateThread() && m_latencyChanged.exchange(false))
        m_latency.store(AskLatency());
    return m_latency.load();
}

void CVST3AudioProcessor::Start()
{
    if (m_processing || !m_processor)
        return;
    m_processing = true;
    m_processor->setProcessing(true);
}

void CVST3AudioProcessor::Stop()
{
    if (!m_processing || !m_processor)
        return;
    m_processing = false;
    m_processor->setProcessing(false);
}

void CVST3AudioProcessor::Initialize(double sampleRate, const CProcessorSetup& setup)
{
    m_processedSinceTick.store(true);
    std::lock_guard lock(m_processLock);
    m_processingActive.store(true);
    m_processMode = setup.offline ? Vst::kOffline : Vst::kRealtime;
    if (m_component && m_processor) {
        Stop();
        m_component->setActive(false);
        m_sampleRate = sampleRate;
        m_maxBlock = setup.maxBlockSize < 1 ? 0 : setup.maxBlockSize;
        const int32 block = m_maxBlock > 0 ? m_maxBlock : kNoMaximumChunk;
        Vst::ProcessSetup ps {m_processMode, Vst::kSample32, block, sampleRate};
        m_processor->setupProcessing(ps);

        const int32 count = m_processInfo.GetConfigurations().GetCount();
        int32 index = setup.ioConfigurationIndex;
        m_selected = nullptr;
        if (index >= 0 && index < count) {
            m_selected = m_processInfo.GetConfigurations().GetAt(index);
        } else {
            index = Velk::Audio::DSP::FindBestIOConfiguration(m_processInfo, -1, -1, m_audioIn, m_audioOut);
            if (index < 0 || index >= count)
                index = 0;
        }
        CActivation record(size_t(m_audioIn + m_audioOut));
        if (index < int32(m_activations.size()))
            record = m_activations[size_t(index)];
        m_inArrangements.assign(size_t(m_audioIn), 0);
        m_outArrangements.assign(size_t(m_audioOut), 0);
        for (int32 b = 0; b < m_audioIn; ++b)
            m_inArrangements[size_t(b)] = record[size_t(b)].arrangement;
        for (int32 b = 0; b < m_audioOut; ++b)
            m_outArrangements[size_t(b)] = record[size_t(m_audioIn + b)].arrangement;
        if (m_audioIn + m_audioOut > 0)
            m_processor->setBusArrangements(m_inArrangements.data(), m_audioIn, m_outArrangements.data(), m_audioOut);
        for (int32 b = 0; b < m_audioIn; ++b) {
            Vst::SpeakerArrangement a = 0;
            if (m_processor->getBusArrangement(Vst::kInput, b, a) == kResultOk)
                m_inArrangements[size_t(b)] = a;
        }
        for (int32 b = 0; b < m_audioOut; ++b) {
            Vst::SpeakerArrangement a = 0;
            if (m_processor->getBusArrangement(Vst::kOutput, b, a) == kResultOk)
                m_outArrangements[size_t(b)] = a;
        }
        const auto activate = [&](Vst::BusDirection dir, int32 buses, const std::vector<Vst::SpeakerArrangement>& arr,
                                  int32 limit, int32 recordBase, std::vector<Vst::AudioBusBuffers>& buffers,
                                  std::vector<Vst::AudioBusBuffers>& silent, std::vector<std::vector<float*>>& pointers,
                                  std::vector<std::vector<float*>>& silentPointers) {
            int32 total = 0;
            for (int32 b = 0; b < buses; ++b) {
                bool active = record[size_t(recordBase + b)].active;
                if (limit >= 0 && total >= limit)
                    active = false;
                m_component->activateBus(Vst::kAudio, dir, b, active);
                const int32 channels = ChannelsOf(arr[size_t(b)]);
                pointers[size_t(b)].assign(size_t(channels), nullptr);
                silentPointers[size_t(b)].assign(size_t(channels), nullptr);
                buffers[size_t(b)].numChannels = channels;
                buffers[size_t(b)].silenceFlags = 0;
                buffers[size_t(b)].channelBuffers32 = pointers[size_t(b)].data();
                silent[size_t(b)].numChannels = channels;
                silent[size_t(b)].channelBuffers32 = silentPointers[size_t(b)].data();
                total += channels;
            }
            return total;
        };
        m_totalIn = activate(Vst::kInput, m_audioIn, m_inArrangements, setup.inputsCount, 0, m_inBuffers, m_silentIn,
                             m_inPointers, m_silentInPointers);
        m_totalOut = activate(Vst::kOutput, m_audioOut, m_outArrangements, setup.outputsCount, m_audioIn, m_outBuffers,
                              m_silentOut, m_outPointers, m_silentOutPointers);
        PH::SizeScratch(m_scratchIn, size_t(m_totalIn), block);
        PH::SizeScratch(m_scratchOut, size_t(m_totalOut), block);
        m_delays.Init(0, std::min(m_totalIn, m_totalOut));
        m_component->setActive(true);
        Start();
        m_latency.store(AskLatency());
        m_delays.SetDelay(PH::BoundedLatency(GetLatency(), m_sampleRate));
    }
    m_initialized.store(true);
    m_processedSinceTick.store(true);
}

bool CVST3AudioProcessor::BuildInputChanges()
{
    m_changesIn.Clear();
    bool any = false;
    for (int32 i = 0; i < m_params.GetTotalCount(); ++i) {
        const double current = m_params.GetCurrent(i);
        if (current == m_lastSent[size_t(i)] || m_params.GetId(i) == Vst::ParamID(-1))
            continue;
        m_lastSent[size_t(i)] = current;
        int32 queueIndex = 0, pointIndex = 0;
        if (auto* queue = m_changesIn.addParameterData(m_params.GetId(i), queueIndex)) {
            queue->addPoint(0, current, pointIndex);
            any = true;
        }
    }
    return any;
}

void CVST3AudioProcessor::BuildContext(Vst::ProcessContext& c, const Velk::Audio::DSP::ITransportInfo* t) const
{
    c = Vst::ProcessContext();
    c.sampleRate = m_sampleRate;
    c.systemTime = int64(NowNanoseconds());
    c.state = Vst::ProcessContext::kSystemTimeValid;
    if (!t)
        return;
    c.state |= Vst::ProcessContext::kTempoValid | Vst::ProcessContext::kTimeSigValid |
               Vst::ProcessContext::kBarPositionValid | Vst::ProcessContext::kProjectTimeMusicValid;
    c.projectTimeSamples = t->GetPositionInSamples();
    c.tempo = t->GetTempo();
    c.timeSigNumerator = t->GetTimeSignatureNumerator();
    c.timeSigDenominator = t->GetTimeSignatureDenominator();
    c.projectTimeMusic = t->GetMusicalPosition();
    c.barPositionMusic = t->GetBarStartPosition();
    if (t->IsPlaying())
        c.state |= Vst::ProcessContext::kPlaying;
    if (t->IsRecording())
        c.state |= Vst::ProcessContext::kRecording;
    if (t->IsLooping()) {
        c.cycleStartMusic = t->GetLoopStart();
        c.cycleEndMusic = t->GetLoopEnd();
        c.state |= Vst::ProcessContext::kCycleActive | Vst::ProcessContext::kCycleValid;
    }
}

void CVST3AudioProcessor::ZeroLengthCall(const Velk::Audio::DSP::ITransportInfo* transport, bool idle)
{
    Vst::ProcessContext context;
    BuildContext(context, idle ? nullptr : transport);
    if (idle) {
        context = Vst::ProcessContext();
        context.sampleRate = m_sampleRate;
        context.systemTime = int64(NowNanoseconds());
        context.state = Vst::ProcessContext::kSystemTimeValid;
    }
    Vst::ProcessData data;
    data.processMode = m_processMode;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = 0;
    data.numInputs = m_audioIn;
    data.numOutputs = m_audioOut;
    data.inputs = m_silentIn.data();
    data.outputs = m_silentOut.data();
    data.inputParameterChanges = &m_changesIn;
    data.inputEvents = &m_eventsIn;
    data.processContext = &context;
    m_processor->process(data);
    m_eventsIn.Clear();
    m_midiTarget.EndCall();
}

void CVST3AudioProcessor::ConvertInput(const Velk::Audio::MIDI::IConstMIDIEvent& e, int32 offset, bool& paramsAdded)
{
    namespace M = Velk::Audio::MIDI;
    if (M::IsSysExMessage(e) || (e.GetSize() > 0 && e.GetData()[0] == 0xF0)) {
        m_midiTarget.ReceiveSysEx(e, offset);
        return;
    }
    const int type = M::GetMessageType(e);
    const int channel = std::max(M::GetChannel(e) - 1, 0);
    const int d1 = M::GetData1(e), d2 = M::GetData2(e);
    Vst::Event out {};
    out.sampleOffset = offset;
    const auto addPoint = [&](int32 controllerNumber, double value) {
        if (!m_midiMapping)
            return;
        for (int32 bus = 0; bus < std::max(m_eventIn, 1); ++bus) {
            Vst::ParamID id = 0;
            if (m_midiMapping->getMidiControllerAssignment(bus, int16(channel), Vst::CtrlNumber(controllerNumber), id) !=
                kResultOk)
                continue;
            int32 q = 0, p = 0;
            if (auto* queue = m_changesIn.addParameterData(id, q)) {
                queue->addPoint(offset, value, p);
                paramsAdded = true;
            }
        }
    };
    switch (type) {
    case M::kNoteOn:
        if (d2 > 0) {
            out.type = Vst::Event::kNoteOnEvent;
            out.noteOn.channel = int16(channel);
            out.noteOn.pitch = int16(d1);
            out.noteOn.velocity = float(d2) / 127.0f;
            out.noteOn.noteId = -1;
            m_eventsIn.addEvent(out);
            return;
        }
        [[fallthrough]];
    case M::kNoteOff:
        out.type = Vst::Event::kNoteOffEvent;
        out.noteOff.channel = int16(channel);
        out.noteOff.pitch = int16(d1);
        out.noteOff.velocity = type == M::kNoteOn ? 0.0f : float(d2) / 127.0f;
        out.noteOff.noteId = -1;
        m_eventsIn.addEvent(out);
        return;
    case M::kPolyAftertouch:
        out.type = Vst::Event::kPolyPressureEvent;
        out.polyPressure.channel = int16(channel);
        out.polyPressure.pitch = int16(d1);
        out.polyPressure.pressure = float(d2) / 127.0f;
        out.polyPressure.noteId = -1;
        m_eventsIn.addEvent(out);
        return;
    case M::kControlChange:
        addPoint(d1, double(d2) / 127.0);
        return;
    case M::kChannelAftertouch:
        addPoint(Vst::kAfterTouch, double(d1) / 127.0);
        return;
    case M::kPitchBend:
        addPoint(Vst::kPitchBend, double(M::GetPitchBend(e) + 8192) / 16383.0);
        return;
    case M::kProgramChange: {
        if (!m_controller)
            return;
        const int32 index = m_programChange[channel & 15];
        if (index < 0 || index >= m_params.GetTotalCount())
            return;
        Vst::ParameterInfo info {};
        if (m_controller->getParameterInfo(index, info) != kResultOk ||
            !(info.flags & Vst::ParameterInfo::kIsProgramChange) || info.stepCount < 1 || d1 > info.stepCount)
            return;
        int32 q = 0, p = 0;
        if (auto* queue = m_changesIn.addParameterData(info.id, q)) {
            queue->addPoint(offset, double(d1) / double(info.stepCount), p);
            paramsAdded = true;
        }
        return;
    }
    default:
        return;
    }
}

void CVST3AudioProcessor::SendOutputEvents(Velk::Audio::MIDI::IMIDITarget* target)
{
    namespace M = Velk::Audio::MIDI;
    for (int32 i = 0; target && i < m_eventsOut.getEventCount(); ++i) {
        Vst::Event e {};
        if (m_eventsOut.getEvent(i, e) != kResultOk)
            continue;
        const double time = double(e.sampleOffset);
        if (e.type == Vst::Event::kDataEvent) {
            if (!e.data.bytes)
                continue;
            for (uint32 k = 0; k < e.data.size; k += 4) {
                M::CMIDIEvent piece(0, 0, 0, time, 4);
                for (uint32 b = 0; b < 4 && k + b < e.data.size; ++b)
                    piece.GetData()[b] = e.data.bytes[k + b];
                target->ReceiveEvent(piece);
            }
            continue;
        }
        uint8_t status = 0, d1 = 0, d2 = 0;
        int size = 3;
        int16 channel = 0;
        switch (e.type) {
        case Vst::Event::kNoteOnEvent:
            channel = e.noteOn.channel;
            status = 0x90;
            d1 = uint8_t(std::clamp<int>(e.noteOn.pitch, 0, 127));
            d2 = Clamp7(e.noteOn.velocity);
            break;
        case Vst::Event::kNoteOffEvent:
            channel = e.noteOff.channel;
            status = 0x80;
            d1 = uint8_t(std::clamp<int>(e.noteOff.pitch, 0, 127));
            d2 = Clamp7(e.noteOff.velocity);
            break;
        case Vst::Event::kPolyPressureEvent:
            channel = e.polyPressure.channel;
            status = 0xA0;
            d1 = uint8_t(std::clamp<int>(e.polyPressure.pitch, 0, 127));
            d2 = Clamp7(e.polyPressure.pressure);
            break;
        case Vst::Event::kLegacyMIDICCOutEvent: {
            const auto& cc = e.midiCCOut;
            channel = cc.channel;
            if (cc.controlNumber < 128) {
                status = 0xB0;
                d1 = uint8_t(cc.controlNumber);
                d2 = uint8_t(cc.value & 0x7F);
            } else if (cc.controlNumber == Vst::kAfterTouch) {
                status = 0xD0;
                d1 = uint8_t(cc.value & 0x7F);
                size = 2;
            } else if (cc.controlNumber == Vst::kPitchBend) {
                status = 0xE0;
                d1 = uint8_t(cc.value & 0x7F);
                d2 = uint8_t(cc.value2 & 0x7F);
            } else if (cc.controlNumber == Vst::kCtrlProgramChange) {
                status = 0xC0;
                d1 = uint8_t(cc.value & 0x7F);
                size = 2;
            } else if (cc.controlNumber == Vst::kCtrlPolyPressure) {
                status = 0xA0;
                d1 = uint8_t(cc.value & 0x7F);
                d2 = uint8_t(cc.value2 & 0x7F);
            } else {
                continue;
            }
            break;
        }
        default:
            continue;
        }
        const int ch = channel >= 0 && channel <= 15 ? channel : 0;
        target->ReceiveEvent(M::CMIDIEvent(uint8_t(status | ch), d1, d2, time, size));
    }
}

void CVST3AudioProcessor::ApplyOutputChanges()
{
    for (int32 q = 0; q < m_changesOut.getParameterCount(); ++q) {
        Vst::IParamValueQueue* queue = m_changesOut.getParameterData(q);
        if (!queue || queue->getPointCount() <= 0)
            continue;
        int32 offset = 0;
        Vst::ParamValue value = 0.0;
        if (queue->getPoint(queue->getPointCount() - 1, offset, value) != kResultOk)
            continue;
        const int32 index = m_params.IndexOfId(queue->getParameterId());
        if (CVST3HostParamAdapter* param = m_params.GetAdapter(index)) {
            param->SetValue(param->ToPlain(value));
            // The processor part has this value: it is not sent back to it.
            m_lastSent[size_t(index)] = m_params.GetCurrent(index);
        }
    }
    m_changesOut.Clear();
}

void CVST3AudioProcessor::Process(const CProcessBlock& block)
{
    m_processedSinceTick.store(true);
    std::lock_guard lock(m_processLock);
    m_processingActive.store(true);
    m_processMode = Velk::Audio::Plugin::IsOfflineBlock(block) ? Vst::kOffline : Vst::kRealtime;
    if (!m_processor)
        return;
    const int n = std::max(block.samplesCount, 0);
    const bool changes = BuildInputChanges();

    if (m_bypassIndex < 0) {
        m_delays.SetDelay(PH::BoundedLatency(GetLatency(), m_sampleRate));
        if (m_bypassed.load()) {
            m_delays.ProcessBlock(block);
            if (block.midiInput && block.midiOutput)
                block.midiOutput->ReceiveEvents(*block.midiInput);
            if (changes)
                ZeroLengthCall(block.transport, false);
            return;
        }
        m_delays.Feed(block);
    }

    // Channel pointers, bus by bus, channel j running over all buses.
    int32 j = 0;
    for (int32 b = 0; b < m_audioIn; ++b)
        for (auto& p : m_inPointers[size_t(b)]) {
            const float* direct = PH::DirectInput(block.inputs, j, n);
            if (size_t(j) >= m_scratchIn.size())
                m_scratchIn.resize(size_t(j) + 1);
            p = direct ? const_cast<float*>(direct) : PH::FillScratchInput(m_scratchIn[size_t(j)], block.inputs, j, n);
            ++j;
        }
    j = 0;
    for (int32 b = 0; b < m_audioOut; ++b)
        for (auto& p : m_outPointers[size_t(b)]) {
            float* direct = PH::DirectOutput(block.outputs, j, n);
            if (size_t(j) >= m_scratchOut.size())
                m_scratchOut.resize(size_t(j) + 1);
            p = direct ? direct : PH::ScratchOutput(m_scratchOut[size_t(j)], n);
            ++j;
        }

    Vst::ProcessContext context;
    BuildContext(context, block.transport);
    const int32 chunk = m_maxBlock > 0 ? std::max(n, 1) : kNoMaximumChunk;
    int32 cursor = 0;
    const int32 eventCount = block.midiInput ? std::min(block.midiInput->GetCount(), 4096) : 0;
    for (int32 offset = 0; offset < n;) {
        const int32 length = std::min(chunk, n - offset);
        bool paramsAdded = false;
        while (cursor < eventCount) {
            const auto& e = *block.midiInput->GetAt(cursor);
            const double t = e.GetTime() - double(offset);
            if (t < 0.0 || t >= double(length))
                break;
            ConvertInput(e, int32(t), paramsAdded);
            ++cursor;
        }
        Vst::ProcessData data;
        data.processMode = m_processMode;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = length;
        data.numInputs = m_audioIn;
        data.numOutputs = m_audioOut;
        data.inputs = m_inBuffers.data();
        data.outputs = m_outBuffers.data();
        data.inputParameterChanges = &m_changesIn;
        data.outputParameterChanges = &m_changesOut;
        data.inputEvents = &m_eventsIn;
        data.outputEvents = &m_eventsOut;
        data.processContext = &context;
        m_processor->process(data);
        m_eventsIn.Clear();
        m_midiTarget.EndCall();
        m_changesIn.Clear();
        if (block.midiOutput)
            SendOutputEvents(block.midiOutput);
        m_eventsOut.Clear();
        ApplyOutputChanges();

        for (auto& bus : m_inPointers)
            for (auto& p : bus)
                p += length;
        for (auto& bus : m_outPointers)
            for (auto& p : bus)
                p += length;
        const bool moving = (context.state & (Vst::ProcessContext::kPlaying | Vst::ProcessContext::kRecording)) != 0;
        if (moving) {
            context.projectTimeSamples += length;
            if (m_sampleRate > 1.0) {
                double quarters = double(length) / m_sampleRate * context.tempo / 60.0;
                if (context.timeSigDenominator != 0)
                    quarters *= 4.0 / double(context.timeSigDenominator);
                context.projectTimeMusic += quarters;
                const double bar = context.timeSigDenominator != 0
                                       ? double(context.timeSigNumerator) * 4.0 / double(context.timeSigDenominator)
                                       : double(context.timeSigNumerator);
                while (bar > 0.0 && context.projectTimeMusic >= context.barPositionMusic + bar)
                    context.barPositionMusic += bar;
            }
        }
        if (m_sampleRate > 1.0)
            context.systemTime += int64(double(length) / m_sampleRate * 1e9);
        offset += length;
    }

    if (block.outputs) {
        for (int32 k = 0; k < block.outputs->GetCount(); ++k) {
            Velk::Audio::DSP::IAudioStream* out = block.outputs->GetAt(k);
            if (!out)
                continue;
            if (k >= m_totalOut) {
                if (m_totalOut == 1 && block.outputs->GetCount() > 0 && PH::DirectOutput(block.outputs, 0, n))
                    PH::CopyToStream(block.outputs->GetAt(0)->GetConstSamples(), *out, n);
                else if (m_totalOut == 1 && !m_scratchOut.empty())
                    PH::CopyToStream(m_scratchOut[0].GetConstSamples(), *out, n);
                else
                    out->SetSilent(true);
            } else if (!PH::DirectOutput(block.outputs, k, n) && size_t(k) < m_scratchOut.size()) {
                PH::CopyToStream(m_scratchOut[size_t(k)].GetConstSamples(), *out, n);
            }
        }
    }
    m_processedSinceTick.store(true);
}

void CVST3AudioProcessor::SetParamValue(int32_t index, double value)
{
    if (index < 0)
        return;
    if (CVST3HostParamAdapter* p = m_params.GetAdapter(index))
        if (index < m_params.GetTotalCount())
            p->SetProcessorValue(value);
}

void CVST3AudioProcessor::OnBypassParam()
{
    if (m_bypassGuard || !m_controller || m_bypassIndex < 0)
        return;
    const bool state = m_controller->getParamNormalized(m_params.GetId(m_bypassIndex)) > 0.5;
    if (m_bypassed.exchange(state) != state)
        m_bypassEvents.Notify();
}

void CVST3AudioProcessor::SetBypass(bool bypassed)
{
    m_bypassGuard = true;
    const bool previous = m_bypassed.exchange(bypassed);
    if (m_bypassIndex >= 0 && m_controller) {
        CVST3HostParamAdapter* p = m_params.GetAdapter(m_bypassIndex);
        p->SetValue(bypassed ? p->GetInfo().GetMax() : p->GetInfo().GetMin());
    }
    m_bypassGuard = false;
    if (previous != bypassed)
        m_bypassEvents.Notify();
}

void CVST3AudioProcessor::IdleTick()
{
    if (!m_initialized.load())
        return;
    if (m_processedSinceTick.exchange(false)) {
        m_tickCounter = 0;
    } else if (m_processingActive.load()) {
        // About a second and a half without a block: the host has stopped.
        if (m_tickCounter * 150 + 150 > 1498 && m_processLock.try_lock()) {
            m_processingActive.store(false);
            m_tickCounter = 0;
            m_processLock.unlock();
        } else {
            ++m_tickCounter;
        }
    } else {
        m_tickCounter = 0;
    }
    if (!m_processingActive.load() && m_processLock.try_lock()) {
        if (m_processor && BuildInputChanges())
            ZeroLengthCall(nullptr, true);
        m_processLock.unlock();
    }
}

void CVST3AudioProcessor::UpdateTick()
{
    if (m_updatePending.exchange(0) != 0 && m_refreshPosted.exchange(1) == 0) {
        if (!m_invoker || !m_invoker->Post(&m_refreshCommand, false))
            m_refreshPosted.store(0);
    }
}

void CVST3AudioProcessor::GUIRefresh()
{
    m_refreshPosted.store(0);
    m_params.Refresh();
}

} // namespace Velk::Audio::VST3Host
