#pragma once

#include "audio/dsp/streams/IAudioStream.h"

#include <cstdint>

namespace Velk::Audio::DSP {

// Free functions over streams and channel lists. They run per sample on the
// audio thread: no allocation, no lock. Increment-0 streams are read as one
// value repeated and written once.

void AddStream(const IAudioStream& source, IAudioStream& destination, int n);
void AddStreams(const IConstAudioStreams& sources, IAudioStreams& destinations, int n);
void CopyStream(const IAudioStream& source, IAudioStream& destination, int n);
void CopyStreams(const IConstAudioStreams& sources, IAudioStreams& destinations, int n);
void CopyStreamsAndClear(const IConstAudioStreams& sources, IAudioStreams& destinations, int n);

// Linear crossfade from a (p = 0) to b (p = 1); position is read and written
// back. True while the fade has not come to rest at 0 or 1.
bool CrossfadeStreams(const IConstAudioStreams& a, const IConstAudioStreams& b, IAudioStreams& output, int n,
                      float& position, float step, int channelLimit = -1);
// The same walk with (1 - p²) × a + p × b.
bool CrossfadeStreamsQuadratic(const IConstAudioStreams& a, const IConstAudioStreams& b, IAudioStreams& output,
                               int n, float& position, float step, int channelLimit = -1);

void ClearStream(IAudioStream& stream);
void ClearStreams(IAudioStreams& streams);
void ClearStreamSamples(IAudioStream& stream, int n);
void ClearStreamsSamples(IAudioStreams& streams, int n);

bool IsStreamBelow(const IAudioStream& stream, float threshold);
bool AreStreamsBelow(const IConstAudioStreams& streams, float threshold);
bool CompareStreams(const IAudioStream& a, const IAudioStream& b, int64_t length = -1);
int GetStreamsContentLength(const IConstAudioStreams& streams, float threshold);
void SanitizeStreams(IAudioStreams& streams);

// The common start of a list lying in one interleaved buffer, or null; span
// (when asked) is the count of floats from the start to the last sample of the
// channel that ends last.
const float* GetInterleavedBuffer(const IConstAudioStreams& streams, int64_t* span = nullptr);
int GetInterleavedChannelIndex(const IConstAudioStreams& streams, int channel);

// dst[i] += src[i] over contiguous samples, in the processor's widest vectors.
void AddSamples(float* dst, const float* src, int n);
// dst[i] = 0 + src[i]: what clearing dst and adding src gives, bit for bit (0 + -0 is +0).
void AddSamplesToZero(float* dst, const float* src, int n);
// dst[i] = (0 + a[i]) + b[i]: clearing dst, adding a, then b, in one pass. dst must not
// overlap a or b.
void AddSamplesPairToZero(float* dst, const float* a, const float* b, int n);

// 0 for a float whose exponent field is 0 (zero or denormal), else the value.
inline float FlushDenormal(float v)
{
    union {
        float f;
        uint32_t u;
    } bits;
    bits.f = v;
    return (bits.u & 0x7F800000u) == 0 ? 0.0f : v;
}

} // namespace Velk::Audio::DSP
