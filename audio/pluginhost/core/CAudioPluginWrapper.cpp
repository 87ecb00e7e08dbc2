#include "audio/pluginhost/core/CAudioPluginWrapper.h"

#include "audio/dsp/io/IIOConfiguration.h"
#include "audio/pluginhost/core/HostStreams.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace Velk::Audio::PluginHost {

using Velk::Audio::DSP::CDynamicAudioStream;
using Velk::Audio::DSP::CMultiChannelResampler;
using Velk::Audio::Plugin::CProcessBlock;
using Velk::Audio::Plugin::CProcessorSetup;

int64_t CLocalTransportInfoWrapper::GetPositionInSamples() const
{
    return Near((double(m_host.GetPositionInSamples()) - m_inputLatency) * m_ratio);
}

double CLocalTransportInfoWrapper::GetPositionInSeconds() const
{
    return m_host.GetPositionInSeconds() - m_inputLatency / m_sampleRate;
}

double CLocalTransportInfoWrapper::GetMusicalPosition() const
{
    double beatsPerSecond = m_host.GetTempo() / 60.0;
    const int32_t denominator = m_host.GetTimeSignatureDenominator();
    if (denominator > 0)
        beatsPerSecond *= 4.0 / double(denominator);
    const double delta = beatsPerSecond != 0.0 ? m_inputLatency / m_sampleRate * beatsPerSecond : 0.0;
    return m_host.GetMusicalPosition() - delta;
}

CAudioPluginWrapper::CAudioProcessorWrapper::CAudioProcessorWrapper(Velk::Audio::Plugin::IAudioProcessor& inner,
                                                                    double ratio, int32_t quality)
    : m_inner(inner), m_ratio(ratio), m_quality(quality)
{
}

CAudioPluginWrapper::CAudioProcessorWrapper::~CAudioProcessorWrapper() = default;

int32_t CAudioPluginWrapper::CAudioProcessorWrapper::GetTailSize() const
{
    const int32_t tail = m_inner.GetTailSize();
    return tail < 0 ? tail : Near(double(tail) / m_ratio);
}

int32_t CAudioPluginWrapper::CAudioProcessorWrapper::GetLatency() const
{
    return Near(double(m_inner.GetLatency()) / m_ratio + m_inputLatency + m_outputLatency);
}

void CAudioPluginWrapper::CAudioProcessorWrapper::Initialize(double sampleRate, const CProcessorSetup& setup)
{
    m_sampleRate = sampleRate;
    CProcessorSetup inner = setup;
    const int32_t B = setup.maxBlockSize;
    if (B >= 0)
        inner.maxBlockSize = Near(std::ceil(double(B) * m_ratio));
    m_inner.Initialize(sampleRate * m_ratio, inner);

    m_up.reset();
    m_down.reset();
    const auto& io = m_inner.GetIOConfiguration();
    const int32_t I = io.GetInputs().GetCount();
    const int32_t O = io.GetOutputs().GetCount();
    m_up = std::make_unique<CMultiChannelResampler>(I, m_quality);
    m_down = std::make_unique<CMultiChannelResampler>(O, m_quality);
    m_inputLatency = std::max(m_up->EstimateLatency(m_ratio), 0.0) / m_ratio;
    m_outputLatency = std::max(m_down->EstimateLatency(1.0 / m_ratio), 0.0);

    const int32_t hostBlock = B < 0 ? 512 : std::max(inner.maxBlockSize, 1);
    const int32_t oversampled = Near(std::ceil(double(hostBlock) * m_ratio));
    m_overIn.assign(size_t(I), CDynamicAudioStream());
    m_overOut.assign(size_t(O), CDynamicAudioStream());
    for (auto& s : m_overIn)
        s.Resize(oversampled, false);
    for (auto& s : m_overOut)
        s.Resize(oversampled, false);
    m_scratch.assign(size_t(std::max(I, O)), CDynamicAudioStream());
    for (auto& s : m_scratch)
        s.Resize(hostBlock, false);
    m_overInView.Get().clear();
    for (auto& s : m_overIn)
        m_overInView.Get().push_back(&s);
    m_overOutView.Get().clear();
    for (auto& s : m_overOut)
        m_overOutView.Get().push_back(&s);
    m_inputView.Get().assign(size_t(I), nullptr);
    m_outputView.Get().assign(size_t(O), nullptr);

    const int reserve = std::max(2048, 4 * std::max(B, 0));
    for (auto* buffer : {&m_midiIn, &m_midiOut}) {
        buffer->Clear();
        buffer->Reserve(reserve);
        buffer->Sort();
    }
}

void CAudioPluginWrapper::CAudioProcessorWrapper::Process(const CProcessBlock& b)
{
    if (!m_up || !m_down) {
        m_inner.Process(b);
        return;
    }
    const int n = std::max(b.samplesCount, 0);
    CProcessBlock local = b;
    // Built on the stack only for blocks that carry a transport.
    alignas(CLocalTransportInfoWrapper) unsigned char transportSpace[sizeof(CLocalTransportInfoWrapper)];
    CLocalTransportInfoWrapper* transport = nullptr;
    if (b.transport)
        transport = new (transportSpace) CLocalTransportInfoWrapper(*b.transport, m_ratio, m_inputLatency, m_sampleRate);
    local.transport = transport;

    const int nOver = Near(std::ceil(double(n) * m_ratio));
    for (auto& s : m_overIn)
        s.Resize(nOver, false);
    for (auto& s : m_overOut)
        s.Resize(nOver, false);

    const int32_t I = int32_t(m_overIn.size());
    int m = Near(double(n) * m_ratio);
    if (b.inputs && I > 0) {
        for (int32_t i = 0; i < I; ++i) {
            if (DirectInput(b.inputs, i, n)) {
                m_inputView.Get()[size_t(i)] = const_cast<Velk::Audio::DSP::IAudioStream*>(b.inputs->GetAt(i));
            } else {
                FillScratchInput(m_scratch[size_t(i)], b.inputs, i, n);
                m_inputView.Get()[size_t(i)] = &m_scratch[size_t(i)];
            }
        }
        m = m_up->Process(m_inputView, m_overInView, n, m_ratio);
    }
    local.samplesCount = m;

    if (b.midiInput) {
        for (int32_t k = 0; k < b.midiInput->GetCount(); ++k) {
            Velk::Audio::MIDI::CMIDIEvent e(*b.midiInput->GetAt(k));
            e.SetTime((e.GetTime() + m_inputLatency) * m_ratio);
            m_midiIn.ReceiveEvent(e);
        }
    }
    m_midiIn.FindFirstEventAt(double(m));
    const int found = m_midiIn.GetFoundIndex();
    m_midiInPrefix.Set(&m_midiIn.GetEvents(), found < 0 ? m_midiIn.GetCount() : found);
    local.midiInput = b.midiInput || m_midiIn.GetCount() > 0 ? &m_midiInPrefix : nullptr;
    local.midiOutput = b.midiOutput ? &m_midiOut : nullptr;
    local.inputs = &m_overInView;
    local.outputs = &m_overOutView;
    m_inner.Process(local);

    if (b.midiOutput) {
        m_midiOut.FindFirstEventAt(double(m) - m_ratio * m_outputLatency);
        const int end = m_midiOut.GetFoundIndex() < 0 ? m_midiOut.GetCount() : m_midiOut.GetFoundIndex();
        for (int k = 0; k < end; ++k) {
            Velk::Audio::MIDI::CMIDIEvent e(*m_midiOut.GetEvents().GetAt(k));
            e.SetTime(e.GetTime() / m_ratio + m_outputLatency);
            b.midiOutput->ReceiveEvent(e);
        }
    }
    m_midiOut.ConsumeUntil(double(m) - m_outputLatency * m_ratio);
    m_midiIn.ConsumeUntil(double(m));

    if (transport)
        transport->~CLocalTransportInfoWrapper();
    if (!b.outputs)
        return;
    const int32_t O = int32_t(m_overOut.size());
    bool scratchUsed = false;
    for (int32_t o = 0; o < O; ++o) {
        if (DirectOutput(b.outputs, o, n)) {
            m_outputView.Get()[size_t(o)] = b.outputs->GetAt(o);
        } else {
            m_scratch[size_t(o)].Resize(std::max(n, m_scratch[size_t(o)].GetSamplesCount()), false);
            m_outputView.Get()[size_t(o)] = &m_scratch[size_t(o)];
            scratchUsed = true;
        }
    }
    m_down->Process(m_overOutView, m_outputView, m, 1.0 / m_ratio);
    if (scratchUsed)
        for (int32_t o = 0; o < std::min(O, b.outputs->GetCount()); ++o)
            if (m_outputView.Get()[size_t(o)] == &m_scratch[size_t(o)])
                CopyToStream(m_scratch[size_t(o)].GetConstSamples(), *b.outputs->GetAt(o), n);
}

CAudioPluginWrapper::CAudioPluginWrapper(Velk::Audio::Plugin::IAudioPlugin* plugin, double ratio, int32_t quality)
    : m_plugin(plugin), m_processor(std::make_unique<CAudioProcessorWrapper>(*plugin->GetProcessor(), ratio, quality))
{
}

CAudioPluginWrapper::~CAudioPluginWrapper()
{
    delete m_plugin;
}

} // namespace Velk::Audio::PluginHost
