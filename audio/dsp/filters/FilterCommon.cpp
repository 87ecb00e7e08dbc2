#include "audio/dsp/filters/FilterCommon.h"

namespace Velk::Audio::DSP::Filters {

const char* const kMakerName = "Corvanel Audio";
const char* const kMakerNotice = "Copyright (c) 2012-2026 Corvanel Audio";

} // namespace Velk::Audio::DSP::Filters
