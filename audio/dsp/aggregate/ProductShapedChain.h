#pragma once

// The product's filter shape: a parallel stage of a pass-through level
// ("Thru ") beside a send/receive chain, then an output gain ("Out ") and a
// meter.

#include "audio/dsp/aggregate/CFilterChain.h"
#include "audio/dsp/aggregate/CFilterParallelizer.h"

namespace Velk::Audio::DSP {

// The inner stages of a built chain (owned by its top chain).
struct CProductShapedStages
{
    CFilterParallelizer* parallel = nullptr;
    CFilterChain* sendReceive = nullptr;
};

// Adds the product's members to `top` (an empty chain) for `channels` channels.
CProductShapedStages BuildProductShapedChain(CFilterChain& top, int channels);

} // namespace Velk::Audio::DSP
