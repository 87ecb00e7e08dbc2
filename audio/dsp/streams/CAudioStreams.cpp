#include "audio/dsp/streams/CAudioStreams.h"

namespace Velk::Audio::DSP {

// Defined here so that the list's type record is the library's one wherever a list is
// made (channel-list readers compare its address).
CAudioStreams::~CAudioStreams()
{
    if (m_owned)
        delete[] m_streams;
}

} // namespace Velk::Audio::DSP
