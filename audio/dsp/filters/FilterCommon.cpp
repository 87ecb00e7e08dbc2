#include "audio/dsp/filters/FilterCommon.h"

#include "audio/dsp/core/FilterRecords.h"
#include "audio/dsp/streams/StreamFunctions.h"

namespace Velk::Audio::DSP::Filters {

const char* const kMakerName = "Corvanel Audio";
const char* const kMakerNotice = "Copyright (c) 2012-2026 Corvanel Audio";

void PassThroughBlock(const CProcessBlock& block)
{
    if (block.inputs && block.outputs)
        CopyStreams(*block.inputs, *block.outputs, block.samplesCount);
    else if (block.outputs)
        ClearStreamsSamples(*block.outputs, block.samplesCount);
}

} // namespace Velk::Audio::DSP::Filters
