#include "audio/dsp/streams/StreamFunctions.h"

#include "audio/dsp/streams/CChannelList.h"
#include "audio/dsp/streams/CStreamAccess.h"

#include <algorithm>
#include <cstddef>
#include <cmath>
#include <cstring>
#include <limits>
#include <typeinfo>

namespace Velk::Audio::DSP {
namespace {

const float kZero = 0.0f;

template <class TFormula>
bool Crossfade(const IConstAudioStreams& a, const IConstAudioStreams& b, IAudioStreams& output, int n,
               float& position, float step, int channelLimit, TFormula formula)
{
    int channels = output.GetCount();
    if (channelLimit >= 0 && channelLimit < channels)
        channels = channelLimit;
    const int countA = a.GetCount();
    const int countB = b.GetCount();
    float p = position;
    for (int c = 0; c < channels; ++c) {
        const float* pa = &kZero;
        int ia = 0;
        if (c < countA) {
            const IAudioStream* s = a.GetAt(c);
            if (s && s->GetConstSamples()) {
                pa = s->GetConstSamples();
                ia = s->GetIncrement();
            }
        }
        const float* pb = &kZero;
        int ib = 0;
        if (c < countB) {
            const IAudioStream* s = b.GetAt(c);
            if (s && s->GetConstSamples()) {
                pb = s->GetConstSamples();
                ib = s->GetIncrement();
            }
        }
        IAudioStream* out = output.GetAt(c);
        float* po = out ? out->GetSamples() : nullptr;
        const int io = out ? out->GetIncrement() : 0;
        p = position;
        if (!po) {
            for (int i = 0; i < n; ++i)
                p = std::max(std::min(p + step, 1.0f), 0.0f);
            continue;
        }
        for (int i = 0; i < n; ++i) {
            const float va = pa[std::ptrdiff_t(i) * ia];
            const float vb = pb[std::ptrdiff_t(i) * ib];
            po[std::ptrdiff_t(i) * io] = FlushDenormal(formula(va, vb, p));
            p = p + step;
            p = std::min(p, 1.0f);
            p = std::max(p, 0.0f);
        }
    }
    if (channels > 0)
        position = p;
    return position != 0.0f && position != 1.0f;
}

// Address difference in floats, or -1 when b lies before a or off the float grid.
int64_t FloatOffset(const float* start, const float* p)
{
    const uintptr_t s = reinterpret_cast<uintptr_t>(start);
    const uintptr_t q = reinterpret_cast<uintptr_t>(p);
    if (q < s || (q - s) % sizeof(float) != 0)
        return -1;
    const uintptr_t d = (q - s) / sizeof(float);
    return d > uintptr_t(std::numeric_limits<int64_t>::max()) ? -1 : int64_t(d);
}

// Element by element the same adds in any vector width: the wider loops are only faster.
__attribute__((target("avx2"))) void AddSamplesAvx2(float* dst, const float* src, int n)
{
    for (int i = 0; i < n; ++i)
        dst[i] += src[i];
}

__attribute__((target("avx2"))) void AddSamplesToZeroAvx2(float* dst, const float* src, int n)
{
    for (int i = 0; i < n; ++i)
        dst[i] = 0.0f + src[i];
}

__attribute__((target("avx2"))) void AddSamplesPairToZeroAvx2(float* __restrict dst, const float* __restrict a,
                                                               const float* __restrict b, int n)
{
    for (int i = 0; i < n; ++i)
        dst[i] = (0.0f + a[i]) + b[i];
}

// Asked once at load, so that the audio path never waits on a first-use guard.
bool DetectAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
const bool kHasAvx2 = DetectAvx2();

void AddStreamTo(const CStreamAccess& source, const CStreamAccess& destination, int n)
{
    if (n <= 0 || source.IsSilent())
        return;
    const float* src = source.GetConstSamples();
    const int is = source.GetIncrement();
    float* dst = destination.GetSamples();
    const int id = destination.GetIncrement();
    if (!src || !dst)
        return;
    if (id == 0)
        n = 1;
    if (is == 1 && id == 1) {
        AddSamples(dst, src, n);
        return;
    }
    for (int i = 0; i < n; ++i)
        dst[std::ptrdiff_t(i) * id] += src[std::ptrdiff_t(i) * is];
}

// Inline into the list walks: the two accesses stay in registers.
__attribute__((always_inline)) inline void CopyStreamTo(const CStreamAccess& source, const CStreamAccess& destination,
                                                        int n)
{
    if (source.Stream() == destination.Stream())
        return;
    const CStreamAccess::CFields from = source.Fields();
    const CStreamAccess::CFields to = destination.Fields();
    const float* src = from.samples;
    const int id = to.increment;
    if (src == to.samples && from.increment == id)
        return;
    if (from.silent && n <= from.count && n == to.count) {
        destination.SetSilent(true);
        return;
    }
    int is = from.increment;
    float* dst = destination.GetSamples();
    if (id == 0 && n > 0)
        n = 1;
    if (!dst)
        return;
    if (!src) {
        src = &kZero;
        is = 0;
    }
    if (src == dst && is == id)
        return;
    if (is == 1 && id == 1 && n > 0) {
        std::memmove(dst, src, size_t(n) * sizeof(float));
        return;
    }
    for (int i = 0; i < n; ++i)
        dst[std::ptrdiff_t(i) * id] = src[std::ptrdiff_t(i) * is];
}

void ClearSamplesOf(const CStreamAccess& stream, int n)
{
    if (n == stream.GetSamplesCount()) {
        stream.SetSilent(true);
        return;
    }
    float* p = stream.GetSamples();
    const int inc = stream.GetIncrement();
    if (!p || n <= 0)
        return;
    if (inc == 0)
        n = 1;
    for (int i = 0; i < n; ++i)
        p[std::ptrdiff_t(i) * inc] = 0.0f;
}

} // namespace

void AddSamples(float* dst, const float* src, int n)
{
    if (kHasAvx2) {
        AddSamplesAvx2(dst, src, n);
        return;
    }
    for (int i = 0; i < n; ++i)
        dst[i] += src[i];
}

void AddSamplesToZero(float* dst, const float* src, int n)
{
    if (kHasAvx2) {
        AddSamplesToZeroAvx2(dst, src, n);
        return;
    }
    for (int i = 0; i < n; ++i)
        dst[i] = 0.0f + src[i];
}

void AddSamplesPairToZero(float* dst, const float* a, const float* b, int n)
{
    if (kHasAvx2) {
        AddSamplesPairToZeroAvx2(dst, a, b, n);
        return;
    }
    for (int i = 0; i < n; ++i)
        dst[i] = (0.0f + a[i]) + b[i];
}

void AddStream(const IAudioStream& source, IAudioStream& destination, int n)
{
    AddStreamTo(CStreamAccess(source), CStreamAccess(destination), n);
}

namespace {

// Runs step on each destination channel with its source channel; destinations past
// the last source channel take the last one.
template <class Step>
void EachChannel(const IConstAudioStreams& sources, IAudioStreams& destinations, Step step)
{
    const CConstChannelList from(sources);
    const CChannelList to(destinations);
    const int wide = to.Count();
    const int m = std::min(from.Count(), wide);
    if (m <= 0)
        return;
    for (int c = 0; c < m; ++c)
        step(CStreamAccess(*from.At(c)), CStreamAccess(*to.At(c)));
    if (m < wide) {
        const CStreamAccess last(*from.At(m - 1));
        for (int c = m; c < wide; ++c)
            step(last, CStreamAccess(*to.At(c)));
    }
}

} // namespace

void AddStreams(const IConstAudioStreams& sources, IAudioStreams& destinations, int n)
{
    if (n <= 0)
        return;
    EachChannel(sources, destinations,
                [n](const CStreamAccess& from, const CStreamAccess& to) { AddStreamTo(from, to, n); });
}

void CopyStream(const IAudioStream& source, IAudioStream& destination, int n)
{
    CopyStreamTo(CStreamAccess(source), CStreamAccess(destination), n);
}

void CopyStreams(const IConstAudioStreams& sources, IAudioStreams& destinations, int n)
{
    // A list copied onto itself (in-place processing) stays as it is.
    if (&sources == static_cast<const IConstAudioStreams*>(&destinations))
        return;
    // The host's buffers into a view (a branch's or a chain's own channels): the source
    // channels' type is known, the destinations' told by one test each; any other case
    // takes the general copy.
    if (&typeid(sources) == &typeid(CAudioStreams) && &typeid(destinations) == &typeid(CStreamsView)) {
        const auto& host = *static_cast<const CAudioStreams*>(dynamic_cast<const void*>(&sources));
        const auto& view = *static_cast<const CStreamsView*>(dynamic_cast<const void*>(&destinations));
        const int wide = view.GetCount();
        const int m = std::min(host.CAudioStreams::GetCount(), wide);
        if (m <= 0)
            return;
        CAudioStream* from = host.GetStreams();
        IAudioStream* const* to = view.GetStreams();
        for (int c = 0; c < wide; ++c) {
            CAudioStream& source = from[c < m ? c : m - 1];
            IAudioStream& destination = *to[c];
            // The usual case, told by a few tests: contiguous samples playing into a channel of its own.
            if (&typeid(destination) == &typeid(CDynamicAudioStream)) {
                auto& own = *static_cast<CDynamicAudioStream*>(dynamic_cast<void*>(&destination));
                const float* src = source.CAudioStream::GetConstSamples();
                const float* dst = own.CDynamicAudioStream::GetConstSamples();
                if (src && dst && n > 0 && source.CAudioStream::GetIncrement() == 1 &&
                    !source.CAudioStream::IsSilent()) {
                    if (src != dst)
                        std::memmove(own.CDynamicAudioStream::GetSamples(), src, size_t(n) * sizeof(float));
                    continue;
                }
            }
            CopyStreamTo(CStreamAccess(source), CStreamAccess(destination), n);
        }
        return;
    }
    EachChannel(sources, destinations,
                [n](const CStreamAccess& from, const CStreamAccess& to) { CopyStreamTo(from, to, n); });
}

void CopyStreamsAndClear(const IConstAudioStreams& sources, IAudioStreams& destinations, int n)
{
    const CConstChannelList from(sources);
    const CChannelList to(destinations);
    const int wide = to.Count();
    const int m = std::max(0, std::min(from.Count(), wide));
    for (int c = 0; c < m; ++c)
        CopyStreamTo(CStreamAccess(*from.At(c)), CStreamAccess(*to.At(c)), n);
    for (int c = m; c < wide; ++c)
        ClearSamplesOf(CStreamAccess(*to.At(c)), n);
}

bool CrossfadeStreams(const IConstAudioStreams& a, const IConstAudioStreams& b, IAudioStreams& output, int n,
                      float& position, float step, int channelLimit)
{
    return Crossfade(a, b, output, n, position, step, channelLimit,
                     [](float va, float vb, float p) { return va + (vb - va) * p; });
}

bool CrossfadeStreamsQuadratic(const IConstAudioStreams& a, const IConstAudioStreams& b, IAudioStreams& output,
                               int n, float& position, float step, int channelLimit)
{
    return Crossfade(a, b, output, n, position, step, channelLimit,
                     [](float va, float vb, float p) { return (1.0f - p * p) * va + p * vb; });
}

void ClearStream(IAudioStream& stream)
{
    float* p = stream.GetSamples();
    if (p) {
        const int inc = stream.GetIncrement();
        const int n = inc == 0 ? 1 : stream.GetSamplesCount();
        for (int i = 0; i < n; ++i)
            p[std::ptrdiff_t(i) * inc] = 0.0f;
    }
    stream.SetSilent(true);
}

void ClearStreams(IAudioStreams& streams)
{
    for (int c = 0; c < streams.GetCount(); ++c)
        ClearStream(*streams.GetAt(c));
}

void ClearStreamSamples(IAudioStream& stream, int n)
{
    ClearSamplesOf(CStreamAccess(stream), n);
}

void ClearStreamsSamples(IAudioStreams& streams, int n)
{
    const CChannelList channels(streams);
    const int count = channels.Count();
    for (int c = 0; c < count; ++c)
        ClearSamplesOf(CStreamAccess(*channels.At(c)), n);
}

bool IsStreamBelow(const IAudioStream& stream, float threshold)
{
    if (stream.IsSilent())
        return true;
    const float* p = stream.GetConstSamples();
    const int inc = stream.GetIncrement();
    const int n = stream.GetSamplesCount();
    if (!p)
        return true;
    if (inc == 0)
        return n == 0 || std::fabs(*p) < threshold;
    for (int i = 0; i < n; ++i)
        if (std::fabs(p[std::ptrdiff_t(i) * inc]) > threshold)
            return false;
    return true;
}

bool AreStreamsBelow(const IConstAudioStreams& streams, float threshold)
{
    for (int c = 0; c < streams.GetCount(); ++c)
        if (!IsStreamBelow(*streams.GetAt(c), threshold))
            return false;
    return true;
}

bool CompareStreams(const IAudioStream& a, const IAudioStream& b, int64_t length)
{
    const int64_t na = a.GetSamplesCount();
    const int64_t nb = b.GetSamplesCount();
    if (length < 0)
        length = std::max(na, nb);
    if ((na < length) != (nb < length))
        return false;
    const float* pa = a.GetConstSamples();
    const float* pb = b.GetConstSamples();
    const int ia = a.GetIncrement();
    const int ib = b.GetIncrement();
    if (pa == pb && ia == ib)
        return true;
    const int64_t n = std::min(length, std::min(na, nb));
    if (n <= 0 || !pa || !pb)
        return true;
    for (int64_t i = 0; i < n; ++i)
        if (pa[i * ia] != pb[i * ib])
            return false;
    return true;
}

int GetStreamsContentLength(const IConstAudioStreams& streams, float threshold)
{
    int result = 0;
    for (int c = 0; c < streams.GetCount(); ++c) {
        const IAudioStream& s = *streams.GetAt(c);
        const int n = s.GetSamplesCount();
        const float* p = s.GetConstSamples();
        if (s.IsSilent() || n <= 0 || !p)
            continue;
        const int inc = s.GetIncrement();
        int length = 0;
        if (inc == 0) {
            length = std::fabs(*p) < threshold ? 0 : n;
        } else {
            for (int i = n - 1; i >= 0; --i) {
                if (std::fabs(p[std::ptrdiff_t(i) * inc]) > threshold) {
                    length = i + 1;
                    break;
                }
            }
        }
        result = std::max(result, length);
    }
    return result;
}

void SanitizeStreams(IAudioStreams& streams)
{
    for (int c = 0; c < streams.GetCount(); ++c) {
        IAudioStream& s = *streams.GetAt(c);
        if (s.IsSilent() || !s.GetConstSamples())
            continue;
        float* p = s.GetSamples();
        const int inc = s.GetIncrement();
        const int n = inc == 0 ? 1 : s.GetSamplesCount();
        for (int i = 0; i < n; ++i) {
            float& v = p[std::ptrdiff_t(i) * inc];
            if (!std::isnormal(v))
                v = 0.0f;
        }
    }
}

const float* GetInterleavedBuffer(const IConstAudioStreams& streams, int64_t* span)
{
    const int count = streams.GetCount();
    if (count <= 0)
        return nullptr;
    const float* start = nullptr;
    int largestIncrement = 0;
    for (int c = 0; c < count; ++c) {
        const IAudioStream& s = *streams.GetAt(c);
        const float* p = s.GetConstSamples();
        if (!p)
            return nullptr;
        if (!start || reinterpret_cast<uintptr_t>(p) < reinterpret_cast<uintptr_t>(start))
            start = p;
        largestIncrement = std::max(largestIncrement, s.GetIncrement());
    }
    // The span reaches the last sample of whichever channel ends last: channels
    // may differ in increment and offset, and one channel's increment with
    // another's offset can point past the buffer.
    int64_t end = 0;
    for (int c = 0; c < count; ++c) {
        const IAudioStream& s = *streams.GetAt(c);
        const int64_t offset = FloatOffset(start, s.GetConstSamples());
        if (offset < 0 || offset >= largestIncrement)
            return nullptr;
        if (s.GetSamplesCount() > 0)
            end = std::max(end, offset + int64_t(s.GetIncrement()) * (s.GetSamplesCount() - 1) + 1);
    }
    if (span)
        *span = end;
    return start;
}

int GetInterleavedChannelIndex(const IConstAudioStreams& streams, int channel)
{
    if (channel < 0 || channel >= streams.GetCount())
        return -1;
    const float* start = GetInterleavedBuffer(streams);
    if (!start)
        return -1;
    int largestIncrement = 0;
    for (int c = 0; c < streams.GetCount(); ++c)
        largestIncrement = std::max(largestIncrement, streams.GetAt(c)->GetIncrement());
    const int64_t offset = FloatOffset(start, streams.GetAt(channel)->GetConstSamples());
    return offset >= 0 && offset < largestIncrement ? int(offset) : -1;
}

} // namespace Velk::Audio::DSP
