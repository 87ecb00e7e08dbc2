#include "audio/dsp/bypass/CIOBypassFilter.h"

#include "audio/dsp/filters/FilterCommon.h"
#include "audio/dsp/info/CFilterProductInfo.h"
#include "audio/dsp/streams/StreamFunctions.h"

namespace Velk::Audio::DSP::Filters {

CIOBypassFilter::CIOBypassFilter(int inputs, int outputs)
    : m_processInfo(inputs, outputs)
{
}

CIOBypassFilter::CIOBypassFilter(const CIOBypassFilter& other)
    : IFilter(), CBaseCoreDSPFilter(other), m_processInfo(other.m_processInfo)
{
}

const IConstFilterProductInfo& CIOBypassFilter::GetProductInfo() const
{
    static const CFilterProductInfo info(kMakerName, "Bypass Filter", "1.0", kMakerNotice, "", 13, "");
    return info;
}

void CIOBypassFilter::ProcessBlock(const CProcessBlock& block)
{
    if (!block.inputs || !block.outputs)
        return;
    const IIOConfiguration& io = GetIOConfiguration();
    if (io.GetInputs().GetCount() == 1 && io.GetOutputs().GetCount() > 1 && block.inputs->GetCount() > 0) {
        for (int32_t c = 0; c < block.outputs->GetCount(); ++c)
            CopyStream(*block.inputs->GetAt(0), *block.outputs->GetAt(c), block.samplesCount);
        return;
    }
    CopyStreams(*block.inputs, *block.outputs, block.samplesCount);
}

} // namespace Velk::Audio::DSP::Filters
