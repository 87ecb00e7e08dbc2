#pragma once

#include "audio/dsp/aggregate/ProductShapedChain.h"

#include <string>

namespace DspChainTest {

// The product-shaped chain (see BuildProductShapedChain) with its inner stages.
struct CProductChain
{
    Velk::Audio::DSP::CFilterChain top {5};
    Velk::Audio::DSP::CFilterParallelizer* parallel = nullptr;
    Velk::Audio::DSP::CFilterChain* sendReceive = nullptr;

    explicit CProductChain(int channels)
    {
        const auto stages = Velk::Audio::DSP::BuildProductShapedChain(top, channels);
        parallel = stages.parallel;
        sendReceive = stages.sendReceive;
    }

    // Index of a published parameter by name, or -1.
    int FindParam(const char* name) const
    {
        for (int i = 0; i < top.GetParams().GetCount(); ++i)
            if (std::string(top.GetParams().GetAt(i)->GetName()) == name)
                return i;
        return -1;
    }
};

} // namespace DspChainTest
