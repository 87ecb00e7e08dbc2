#pragma once

#include "audio/dsp/streams/CDynamicAudioStream.h"
#include "core/containers/TDynamicCollection.h"

namespace Velk::Audio::DSP {

// The owned channel list of growable streams (scratch channels of composite
// filters and the bypass manager). A reallocating SetSize invalidates stream
// pointers taken before it; after setting the channel count the owner calls
// Resize (block length, false) on each stream.
using CDynamicAudioStreams =
    Velk::CoreUtilities::TDynamicCollection<CDynamicAudioStream, IAudioStream, IAudioStreams>;

// Sets the channel count and the block length of every channel.
inline void ResizeDynamicStreams(CDynamicAudioStreams& streams, int channels, int samples)
{
    streams.GetStorage().SetSize(channels, false);
    for (int c = 0; c < streams.GetCount(); ++c)
        streams.GetStorage().data[c].Resize(samples, false);
}

} // namespace Velk::Audio::DSP
