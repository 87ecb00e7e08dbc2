#pragma once

#include "audio/dsp/streams/CDynamicAudioStream.h"

#include <vector>

namespace Velk::Audio::PluginHost {

// How hosted processors reach the host's channels: in place when a stream
// is contiguous, long enough and not flagged silent, otherwise through a
// scratch channel of their own.

// Channel i of the list for direct reading, or null.
const float* DirectInput(const Velk::Audio::DSP::IConstAudioStreams* streams, int i, int n);
// Channel i of the list for direct writing (its silent flag cleared), or null.
float* DirectOutput(Velk::Audio::DSP::IAudioStreams* streams, int i, int n);
// Fills scratch with n samples of input i; a single host input feeds every
// channel; anything else reads as silence.
float* FillScratchInput(Velk::Audio::DSP::CDynamicAudioStream& scratch,
                        const Velk::Audio::DSP::IConstAudioStreams* streams, int i, int n);
// n samples of scratch, resized (growing only) and left for the plug-in to write.
float* ScratchOutput(Velk::Audio::DSP::CDynamicAudioStream& scratch, int n);
// Copies n contiguous samples into a stream of any increment.
void CopyToStream(const float* source, Velk::Audio::DSP::IAudioStream& destination, int n);
// Grows the list to count channels, each with room for samples.
void SizeScratch(std::vector<Velk::Audio::DSP::CDynamicAudioStream>& scratch, size_t count, int samples);

} // namespace Velk::Audio::PluginHost
