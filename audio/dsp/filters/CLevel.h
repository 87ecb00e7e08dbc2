#pragma once

#include "audio/dsp/core/CBaseCoreDSPFilter.h"
#include "audio/dsp/filters/FilterCommon.h"
#include "audio/dsp/io/CProcessInfo.h"

#include <typeinfo>

namespace Velk::Audio::DSP::Filters {

// Scales every channel by the square of a level in percent (a volume fader):
// 100 % passes the signal bit-exactly, 0 % silences it. The "Level" parameter
// carries a "max_slope" of 1250 per second.
class CLevel : public CBaseCoreDSPFilter
{
public:
    static constexpr double kMaxSlope = 1250.0;

    explicit CLevel(int channels = 1);
    CLevel(const CLevel& other);
    ~CLevel() override = default;

    IFilter* Clone() const override { return new CLevel(*this); }
    const IConstFilterProductInfo& GetProductInfo() const override;
    const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
    bool ApplyProperties(const IConstFilterProperties& values) override;
    void Configure(const CFilterInitConfig& config) override;
    void ProcessBlock(const CProcessBlock& block) override;

    double GetLevel() const { return m_level; }
    double GetSquaredLevel() const { return m_squaredLevel; }

private:
    // The block's samples times the gain (level), ramping through the block's changes.
    void Scale(const CProcessBlock& block);
    TFrameEngine<double> m_engine;
    uint32_t m_updateMask = 0;
    CProcessInfo m_processInfo;
    double m_level = 1.0;
    double m_increments[2] = {0.0, 0.0};
    double m_squaredLevel = 1.0;
};

} // namespace Velk::Audio::DSP::Filters
