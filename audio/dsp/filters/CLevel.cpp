#include "audio/dsp/filters/CLevel.h"

#include "audio/dsp/core/CSlopeMetadata.h"
#include "audio/dsp/info/CFilterProductInfo.h"
#include "audio/dsp/streams/StreamFunctions.h"
#include "datamodel/objects/CParamValueToText.h"

#include <algorithm>

namespace Velk::Audio::DSP::Filters {
namespace {

const CParamInfos& LevelParamInfos()
{
    static const CParamInfos infos = [] {
        using namespace Velk::DataModel::Objects;
        CParamInfos list;
        const CSlopeMetadata slope(CLevel::kMaxSlope);
        list.GetStorage().SetSize(1, false);
        list.GetStorage().data[0] = CParamInfo(kParamTypeContinuous, 0.0, 100.0, 100.0, "Level", "%", "",
                                               new CParamValueToText("%.0f", false, "{value}"), nullptr, &slope);
        return list;
    }();
    return infos;
}

} // namespace

const IConstFilterProductInfo& CLevel::GetProductInfo() const
{
    static const CFilterProductInfo info(kMakerName, "Level", "1.0", kMakerNotice, "", 13, "");
    return info;
}

CLevel::CLevel(int channels)
    : m_processInfo(MakeSymmetricProcessInfo(channels))
{
    m_engine.Configure(channels, channels);
    SetParams(LevelParamInfos());
}

CLevel::CLevel(const CLevel& other)
    : IFilter()
    , CBaseCoreDSPFilter(other)
    , m_engine(other.m_engine)
    , m_updateMask(other.m_updateMask)
    , m_processInfo(other.m_processInfo)
    , m_level(other.m_level)
    , m_squaredLevel(other.m_squaredLevel)
{
    std::copy(other.m_increments, other.m_increments + 2, m_increments);
}

bool CLevel::ApplyProperties(const IConstFilterProperties& values)
{
    const auto& params = values.GetParamsValues();
    const bool applied = params.GetCount() == 1;
    if (applied)
        m_level = params.GetValue(0) * 0.01;
    m_squaredLevel = m_level * m_level;
    // At unity in place ProcessBlock returns at once.
    NoteLeavesInPlace(m_level == 1.0);
    return applied;
}

void CLevel::Configure(const CFilterInitConfig&)
{
    m_engine.Configure(m_inputChannels, m_outputChannels);
    SkipPreProcessIfExactly<CLevel>();
    NoteLeavesInPlace(m_level == 1.0);
}

void CLevel::ProcessBlock(const CProcessBlock& block)
{
    if (!block.variations && m_level == 1.0) {
        // In place (a chain's later members) the list copied onto itself stays as it is.
        if (!block.inputs || block.inputs != static_cast<const IConstAudioStreams*>(block.outputs))
            PassThroughBlock(block);
        return;
    }
    Scale(block);
}

// Apart from ProcessBlock, so that a block at unity does not pay for this one's frame.
void CLevel::Scale(const CProcessBlock& block)
{
    const int n = block.samplesCount;
    if (!m_engine.CanRun(block.inputs, block.outputs))
        return;
    int changes = 0;
    if (block.variations) {
        ApplyProperties(block.variations->GetCurrent());
        const IConstChangeList& list = block.variations->GetChangeList(kKindParams);
        changes = std::min(list.GetCount(), 2);
        for (int k = 0; k < changes; ++k) {
            const auto* entry = list.GetAt(k);
            if (entry && entry->GetCount() == 1)
                m_increments[k] = entry->GetValue(0) * 0.01;
        }
    }
    if (!m_engine.Attach(block.inputs, block.outputs))
        return;

    const int inputs = int(m_engine.readCursors.size());
    const int outputs = int(m_engine.writeCursors.size());
    CSampleCursor* in = m_engine.readCursors.data();
    CSampleCursor* out = m_engine.writeCursors.data();
    const uint32_t mask = m_updateMask;
    // value(k) += value(k+1): value(0) is the level, value(k) increment k-1.
    auto advance = [changes, mask](int i, double& level, double* increments, double& squared) {
        for (int k = changes - 1; k >= 1; --k)
            increments[k - 1] += increments[k];
        level += increments[0];
        if ((mask & uint32_t(i)) == 0)
            squared = level * level;
    };
    if (m_engine.ChannelsIndependent(n)) {
        // Channel by channel, each replaying the same ramp: identical results.
        const double level0 = m_level, squared0 = m_squaredLevel;
        const double increments0[2] = {m_increments[0], m_increments[1]};
        for (int o = 0; o < outputs; ++o) {
            double level = level0, squared = squared0;
            double increments[2] = {increments0[0], increments0[1]};
            const float* src = o < inputs ? in[o].samples : nullptr;
            const std::ptrdiff_t is = o < inputs ? in[o].increment : 0;
            float* dst = out[o].samples;
            const std::ptrdiff_t os = out[o].increment;
            if (changes == 0 && src && is == 1 && os == 1) {
                for (int i = 0; i < n; ++i) // contiguous and constant: vectorisable
                    dst[i] = FlushDenormal(float(double(src[i]) * squared));
                continue;
            }
            for (int i = 0; i < n; ++i) {
                const double x = src ? double(src[i * is]) : 0.0;
                dst[i * os] = FlushDenormal(float(x * squared));
                if (changes > 0)
                    advance(i, level, increments, squared);
            }
            // Every channel ends on the same ramp state: keep it.
            m_level = level;
            m_squaredLevel = squared;
            std::copy(increments, increments + 2, m_increments);
        }
        if (changes > 0 && outputs == 0)
            for (int i = 0; i < n; ++i)
                advance(i, m_level, m_increments, m_squaredLevel);
    } else {
        double* frame = m_engine.frame.data();
        for (int i = 0; i < n; ++i) {
            m_engine.ReadFrame();
            for (int o = 0; o < outputs; ++o) {
                frame[o] = frame[o] * m_squaredLevel;
                m_engine.WriteSample(o, FlushDenormal(float(frame[o])));
            }
            if (changes > 0)
                advance(i, m_level, m_increments, m_squaredLevel);
        }
    }
    if (block.variations)
        ApplyProperties(block.variations->GetPending());
    NoteLeavesInPlace(m_level == 1.0);
}

} // namespace Velk::Audio::DSP::Filters
