#pragma once

#include "audio/dsp/core/CBaseCoreDSPFilter.h"
#include "audio/dsp/info/CFilterProductInfo.h"
#include "audio/dsp/io/CProcessInfo.h"
#include "audio/dsp/streams/CAudioStream.h"
#include "audio/dsp/streams/CAudioStreams.h"

#include <cstddef>
#include <new>
#include <vector>

namespace DspChainTest {

using namespace Velk::Audio::DSP;

// A leaf filter that scales by "Amount" and delays by its latency; output c
// reads input min(c, inputs - 1). Its tail and channel counts are given.
class CDelayFilter : public CBaseCoreDSPFilter
{
public:
    CDelayFilter(int inputs, int outputs, int latency = 0, int tail = 0, const char* paramName = "Amount")
        : m_processInfo(inputs, outputs)
    {
        using namespace Velk::DataModel::Objects;
        auto& p = m_params.GetStorage();
        p.SetSize(1, false);
        p.data[0] = CParamInfo(kParamTypeContinuous, 0, 10, 1, paramName, "x");
        m_latency = latency;
        m_tailLength = tail;
    }
    IFilter* Clone() const override { return new CDelayFilter(*this); }
    const IConstFilterProductInfo& GetProductInfo() const override
    {
        static const CFilterProductInfo info("Test", "Delay", "1.0", "", "", 13, "");
        return info;
    }
    const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
    void OnParamsChanged(const Velk::Containers::IConstValueVector<double>& values) override
    {
        amount = values.GetValue(0);
        ++paramsChanged;
    }
    void Configure(const CFilterInitConfig&) override
    {
        m_history.assign(size_t(GetIOConfiguration().GetInputs().GetCount()), std::vector<float>(size_t(m_latency) + 1, 0.0f));
        m_position = 0;
    }
    void ResetState() override
    {
        for (auto& h : m_history)
            std::fill(h.begin(), h.end(), 0.0f);
    }
    void ProcessBlock(const CProcessBlock& block) override
    {
        ++processed;
        if (!block.inputs || !block.outputs)
            return;
        const int nIn = std::min<int>(block.inputs->GetCount(), int(m_history.size()));
        const int nOut = block.outputs->GetCount();
        const int n = block.samplesCount;
        const size_t length = size_t(m_latency) + 1;
        if (nIn == 0)
            return;
        for (int i = 0; i < n; ++i) {
            const size_t write = (m_position + size_t(i)) % length;
            const size_t read = (write + 1) % length;
            for (int c = 0; c < nIn; ++c) {
                const IAudioStream& s = *block.inputs->GetAt(c);
                m_history[size_t(c)][write] = s.IsSilent() ? 0.0f : s.GetConstSamples()[i * s.GetIncrement()];
            }
            for (int c = 0; c < nOut; ++c) {
                IAudioStream& o = *block.outputs->GetAt(c);
                const float v = m_history[size_t(std::min(c, nIn - 1))][m_latency == 0 ? write : read];
                o.GetSamples()[i * o.GetIncrement()] = float(v * amount);
            }
        }
        m_position = (m_position + size_t(n)) % length;
    }
    void SetLatency(int latency) { m_latency = latency; }

    double amount = 1.0;
    int paramsChanged = 0;
    int processed = 0;

private:
    CProcessInfo m_processInfo;
    std::vector<std::vector<float>> m_history;
    size_t m_position = 0;
};

// Separate channel buffers of one block.
// Channels start on a cache line, so a copy's speed does not move with where
// the heap put them (benchmarks compare against one).
template <class T>
struct CLineAllocator
{
    using value_type = T;
    static constexpr std::align_val_t kAlign{64};
    CLineAllocator() = default;
    template <class U>
    CLineAllocator(const CLineAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), kAlign)); }
    void deallocate(T* p, size_t) { ::operator delete(p, kAlign); }
    template <class U>
    bool operator==(const CLineAllocator<U>&) const { return true; }
};

struct CBuffers
{
    std::vector<std::vector<float, CLineAllocator<float>>> data;
    std::vector<CAudioStream> streams;
    CAudioStreams list;

    CBuffers(int channels, int n, float fill = 0.0f)
        : data(size_t(channels), std::vector<float, CLineAllocator<float>>(size_t(n), fill))
    {
        for (auto& d : data)
            streams.emplace_back(d.data(), n);
        list.Set(streams.data(), channels, false);
    }
    float& at(int c, int i) { return data[size_t(c)][size_t(i)]; }
    void Fill(float v)
    {
        for (auto& d : data)
            std::fill(d.begin(), d.end(), v);
        for (auto& s : streams)
            s.SetSilentFlag(false);
    }
};

inline CProcessBlock MakeBlock(const IConstAudioStreams* in, IAudioStreams* out, int n)
{
    CProcessBlock b;
    b.inputs = in;
    b.outputs = out;
    b.samplesCount = n;
    return b;
}

} // namespace DspChainTest
