#pragma once

#include "core/containers/IConstVector.h"
#include "core/containers/IVector.h"

namespace Velk::Audio::DSP {

// One channel of one processing block. Sample i lies i × increment floats
// after the first sample; increment 0 is one value standing for every sample.
// A silent stream holds zeros: producers of silence set the flag instead of
// writing zeros, and GetSamples (the writer's access) clears it.
class IAudioStream
{
public:
    virtual float* GetSamples() = 0;
    virtual const float* GetConstSamples() const = 0;
    virtual int GetSamplesCount() const = 0;
    virtual int GetIncrement() const = 0;
    virtual bool IsSilent() const = 0;
    virtual void SetSilent(bool silent) = 0;
    virtual ~IAudioStream() {}
};

using IConstAudioStreams = Velk::Containers::IConstVector<IAudioStream>;
using IAudioStreams = Velk::Containers::IVector<IAudioStream>;

} // namespace Velk::Audio::DSP
