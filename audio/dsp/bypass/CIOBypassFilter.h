#pragma once

#include "audio/dsp/core/CBaseCoreDSPFilter.h"
#include "audio/dsp/io/CProcessInfo.h"

namespace Velk::Audio::DSP::Filters {

// Copies its inputs to its outputs (a mono input to every output): the dry
// path of a parallel stage.
class CIOBypassFilter : public CBaseCoreDSPFilter
{
public:
    CIOBypassFilter(int inputs, int outputs);
    CIOBypassFilter(const CIOBypassFilter& other);
    ~CIOBypassFilter() override = default;

    IFilter* Clone() const override { return new CIOBypassFilter(*this); }
    const IConstFilterProductInfo& GetProductInfo() const override;
    const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
    void ProcessBlock(const CProcessBlock& block) override;

private:
    CProcessInfo m_processInfo;
};

} // namespace Velk::Audio::DSP::Filters
