#pragma once

#include "audio/dsp/core/CBaseCoreDSPFilter.h"
#include "audio/dsp/core/CFilterProperties.h"
#include "audio/dsp/core/CSlopeMetadata.h"
#include "audio/dsp/info/CFilterProductInfo.h"
#include "audio/dsp/io/CProcessInfo.h"
#include "audio/dsp/streams/CAudioStream.h"
#include "audio/dsp/streams/CAudioStreams.h"

#include <vector>

namespace VelkTest {

using namespace Velk::Audio::DSP;

// A leaf filter that records its hooks: two parameters "A" and "B" and one
// string "S"; main configuration 2 in / 2 out plus the given alternatives.
class CRecordingFilter : public CBaseCoreDSPFilter
{
public:
    explicit CRecordingFilter(int alternatives = 0, int tail = 0, bool midi = false)
        : m_processInfo(2, 2), m_midi(midi)
    {
        using namespace Velk::DataModel::Objects;
        for (int k = 1; k <= alternatives; ++k)
            m_processInfo.AddConfiguration(CIOConfiguration(k, k));
        auto& p = m_params.GetStorage();
        p.SetSize(2, false);
        p.data[0] = CParamInfo(kParamTypeContinuous, 0, 10, 1, "A");
        p.data[1] = CParamInfo(kParamTypeContinuous, 0, 10, 2, "B");
        auto& s = m_strings.GetStorage();
        s.SetSize(1, false);
        s.data[0] = CStringInfo("S", nullptr, "hello");
        m_tailLength = tail;
    }

    IFilter* Clone() const override { return new CRecordingFilter(*this); }
    const IConstFilterProductInfo& GetProductInfo() const override
    {
        static const CFilterProductInfo info("Test", "Recorder", "1.0", "", "", 13, "");
        return info;
    }
    const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
    void OnParamsChanged(const Velk::Containers::IConstValueVector<double>& values) override
    {
        ++paramsChanged;
        lastParams.assign(size_t(values.GetCount()), 0.0);
        for (int i = 0; i < values.GetCount(); ++i)
            lastParams[size_t(i)] = values.GetValue(i);
    }
    void SkipSamples(int32_t count) override { skipped += count; }
    void OnInit(const CFilterInitConfig& config, bool changed) override
    {
        lastChanged = changed;
        CBaseCoreDSPFilter::OnInit(config, changed);
    }
    void ResetState() override { ++resets; }
    void ProcessBlock(const CProcessBlock&) override { ++processed; }
    bool ProcessesMIDI() const override { return m_midi; }

    int paramsChanged = 0, resets = 0, processed = 0;
    int64_t skipped = 0;
    bool lastChanged = false;
    std::vector<double> lastParams;

private:
    CProcessInfo m_processInfo;
    bool m_midi;
};

// Separate host channel buffers of one block.
struct CSeparateBuffers
{
    std::vector<std::vector<float>> data;
    std::vector<CAudioStream> streams;
    CAudioStreams list;

    CSeparateBuffers(int channels, int n, float fill = 0.0f)
        : data(size_t(channels), std::vector<float>(size_t(n), fill))
    {
        for (auto& d : data)
            streams.emplace_back(d.data(), n);
        list.Set(streams.data(), channels, false);
    }
    float& at(int c, int i) { return data[size_t(c)][size_t(i)]; }
};

// One interleaved host buffer of one block.
struct CInterleavedBuffer
{
    std::vector<float> data;
    std::vector<CAudioStream> streams;
    CAudioStreams list;

    CInterleavedBuffer(int channels, int n, float fill = 0.0f)
        : data(size_t(channels * n), fill)
    {
        for (int c = 0; c < channels; ++c)
            streams.emplace_back(data.data(), n, c, channels);
        list.Set(streams.data(), channels, false);
    }
    float& at(int c, int i) { return data[size_t(i * int(streams.size()) + c)]; }
};

// Drives a filter the way the plug-in core does: pending values written by
// the owner, the first block committed at once, later blocks ramped with the
// slope limits, a commit after every block.
struct CCoreDriver
{
    IFilter& filter;
    CFilterPropertiesVariations pair;
    CDynamicParamsValues rise, fall;
    bool first = true;

    CCoreDriver(IFilter& f, double sampleRate, int blockSize, int inputs = -1, int outputs = -1)
        : filter(f)
    {
        CFilterInitConfig config;
        config.loadDefaults = true;
        config.blockSize = blockSize;
        config.inputChannels = inputs;
        config.outputChannels = outputs;
        filter.Init(sampleRate, config);
        InitForFilter(pair, filter, 1);
        ComputeSlopeLimits(filter, sampleRate, rise, fall);
    }

    void SetParam(int index, double value) { pair.GetPendingSet().SetParam(index, value); }

    // Before the block: returns the variations to put in the block.
    const IConstFilterPropertiesVariations* Begin(int n)
    {
        if (first) {
            CommitChanges(pair, false);
            first = false;
        } else {
            ResetDirtyAndComputeRamps(pair, n, &rise, &fall);
        }
        return &pair;
    }
    void End() { CommitChanges(pair, true); }

    // A block whose inputs are all silent; true when the filter produced sound.
    bool RunSilent(const IConstAudioStreams* in, IAudioStreams* out, int n,
                   const Velk::Audio::MIDI::IConstMIDIEvents* midi = nullptr)
    {
        CProcessBlock block;
        block.inputs = in;
        block.outputs = out;
        block.samplesCount = n;
        block.variations = Begin(n);
        block.hostFlag = 1;
        block.midiInput = midi;
        const bool produced = filter.ProcessSilentBlock(block);
        End();
        return produced;
    }

    void Run(const IConstAudioStreams* in, IAudioStreams* out, int n, int hostFlag = 1,
             const Velk::Audio::MIDI::IConstMIDIEvents* midi = nullptr)
    {
        CProcessBlock block;
        block.inputs = in;
        block.outputs = out;
        block.samplesCount = n;
        block.variations = Begin(n);
        block.hostFlag = hostFlag;
        block.midiInput = midi;
        filter.Process(block);
        End();
    }
};

} // namespace VelkTest
