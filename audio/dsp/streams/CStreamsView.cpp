#include "audio/dsp/streams/CStreamsView.h"

namespace Velk::Audio::DSP {

// Defined here so that the view's type record is the library's one (channel-list
// readers compare its address).
CStreamsView::~CStreamsView() = default;

} // namespace Velk::Audio::DSP
