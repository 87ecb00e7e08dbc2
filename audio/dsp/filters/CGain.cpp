#include "audio/dsp/filters/CGain.h"

#include "audio/dsp/info/CFilterProductInfo.h"
#include "audio/dsp/streams/StreamFunctions.h"
#include "datamodel/objects/CParamValueToText.h"

#include <algorithm>
#include <cmath>

namespace Velk::Audio::DSP::Filters {
namespace {

using Velk::DataModel::Objects::CCurveInfo;
using Velk::DataModel::Objects::CParamInfo;
using Velk::DataModel::Objects::kParamTypeContinuous;

// The two response curve descriptions, built once for the module.
const CCurveInfos& ResponseCurveInfos()
{
    static const CCurveInfos infos = [] {
        CCurveInfos list;
        const CParamInfo x(kParamTypeContinuous, 20.0, 22000.0, 20.0, "Frequency", "Hz");
        const CParamInfo gainY(kParamTypeContinuous, std::pow(10.0, -40.0 / 20.0), std::pow(10.0, 40.0 / 20.0),
                               std::pow(10.0, 0.0), "Gain", "dB");
        const CParamInfo phaseY(kParamTypeContinuous, 0.0, 1.0, 0.0, "Phase", nullptr);
        list.GetStorage().SetSize(2, false);
        list.GetStorage().data[0] = CCurveInfo("Frequency Response (Gain)", nullptr, x, gainY);
        list.GetStorage().data[1] = CCurveInfo("Frequency Response (Phase)", nullptr, x, phaseY);
        return list;
    }();
    return infos;
}

} // namespace

float CGain::DecibelsToLinear(double dB)
{
    return float(std::pow(10.0, dB * 0.05));
}

const IConstFilterProductInfo& CGain::GetProductInfo() const
{
    static const CFilterProductInfo info(kMakerName, "Gain", "2.0", kMakerNotice, "", 13, "");
    return info;
}

CGain::CGain(const CGainSettings& settings)
    : m_processInfo(MakeSymmetricProcessInfo(settings.channels))
{
    const double def = std::min(std::max(settings.minimum, 0.0), settings.maximum);
    CParamInfos params;
    params.GetStorage().SetSize(1, false);
    params.GetStorage().data[0] = CParamInfo(
        kParamTypeContinuous, settings.minimum, settings.maximum, def, "Gain", "dB", "",
        new Velk::DataModel::Objects::CParamValueToText(settings.format.GetString(), false, "{value}"));
    SetParams(params);
    SetOutputCurves(ResponseCurveInfos());
    m_curveFlags.GetStorage().SetSize(2, false);
    BindCurves();
}

CGain::CGain(const CGain& other)
    : IFilter()
    , CBaseCoreDSPFilter(other)
    , m_engine(other.m_engine)
    , m_gain(other.m_gain)
    , m_gainResponse(other.m_gainResponse.GetValue())
    , m_phaseResponse(0.0)
    , m_curveFlags(other.m_curveFlags)
    , m_processInfo(other.m_processInfo)
{
    std::copy(other.m_steps, other.m_steps + 3, m_steps);
    BindCurves();
}

void CGain::BindCurves()
{
    m_curveValues.SetPointer(0, &m_gainResponse);
    m_curveValues.SetPointer(1, &m_phaseResponse);
}

void CGain::OnParamsChanged(const Velk::Containers::IConstValueVector<double>& values)
{
    if (m_sampleRate == 0.0)
        return;
    if (values.GetCount() == 1)
        m_gain = DecibelsToLinear(values.GetValue(0));
    // At unity in place ProcessBlock returns at once.
    NoteLeavesInPlace(m_gain == 1.0f);
}

void CGain::Configure(const CFilterInitConfig&)
{
    m_engine.Configure(m_inputChannels, m_outputChannels);
    SkipPreProcessIfExactly<CGain>();
    NoteLeavesInPlace(m_gain == 1.0f);
}

void CGain::ProcessBlock(const CProcessBlock& block)
{
    if (!block.variations && m_gain == 1.0f) {
        // In place (a chain's later members) the list copied onto itself stays as it is.
        if (!block.inputs || block.inputs != static_cast<const IConstAudioStreams*>(block.outputs))
            PassThroughBlock(block);
        return;
    }
    Scale(block);
}

// Apart from ProcessBlock, so that a block at unity does not pay for this one's frame.
void CGain::Scale(const CProcessBlock& block)
{
    const int n = block.samplesCount;
    if (!m_engine.CanRun(block.inputs, block.outputs))
        return;
    int changes = 0;
    if (block.variations) {
        ApplyProperties(block.variations->GetCurrent());
        const IConstChangeList& list = block.variations->GetChangeList(kKindParams);
        changes = std::min(list.GetCount(), 3);
        for (int k = 0; k < changes; ++k) {
            const auto* entry = list.GetAt(k);
            if (entry && entry->GetCount() == 1)
                m_steps[k] = DecibelsToLinear(entry->GetValue(0));
        }
    }
    if (!m_engine.Attach(block.inputs, block.outputs))
        return;

    const int inputs = int(m_engine.readCursors.size());
    const int outputs = int(m_engine.writeCursors.size());
    CSampleCursor* in = m_engine.readCursors.data();
    CSampleCursor* out = m_engine.writeCursors.data();
    // factor(k) *= factor(k+1): factor(0) is the gain, factor(k) step k-1.
    auto advance = [changes](float& gain, float* steps) {
        for (int k = changes - 1; k >= 1; --k)
            steps[k - 1] *= steps[k];
        gain *= steps[0];
    };
    if (m_engine.ChannelsIndependent(n)) {
        // Channel by channel: the same products in the same order as the
        // per-frame loop below, each channel replaying the gain ramp.
        const float gain0 = m_gain;
        const float steps0[3] = {m_steps[0], m_steps[1], m_steps[2]};
        for (int o = 0; o < outputs; ++o) {
            float gain = gain0;
            float steps[3] = {steps0[0], steps0[1], steps0[2]};
            const float* src = o < inputs ? in[o].samples : nullptr;
            const std::ptrdiff_t is = o < inputs ? in[o].increment : 0;
            float* dst = out[o].samples;
            const std::ptrdiff_t os = out[o].increment;
            if (changes == 0 && src && is == 1 && os == 1) {
                for (int i = 0; i < n; ++i) // contiguous and constant: vectorisable
                    dst[i] = FlushDenormal(src[i] * gain);
                continue;
            }
            for (int i = 0; i < n; ++i) {
                const float x = src ? src[i * is] : 0.0f;
                dst[i * os] = FlushDenormal(x * gain);
                if (changes > 0)
                    advance(gain, steps);
            }
            // Every channel ends on the same ramp state: keep it.
            m_gain = gain;
            std::copy(steps, steps + 3, m_steps);
        }
        if (changes > 0 && outputs == 0)
            for (int i = 0; i < n; ++i)
                advance(m_gain, m_steps);
    } else {
        float* frame = m_engine.frame.data();
        for (int i = 0; i < n; ++i) {
            m_engine.ReadFrame();
            for (int o = 0; o < outputs; ++o) {
                frame[o] = FlushDenormal(frame[o] * m_gain);
                m_engine.WriteSample(o, frame[o]);
            }
            if (changes > 0)
                advance(m_gain, m_steps);
        }
    }
    if (block.variations)
        ApplyProperties(block.variations->GetPending());
    NoteLeavesInPlace(m_gain == 1.0f);
}

void CGain::UpdateOutputObjects()
{
    if (m_gainResponse.GetValue() != double(m_gain)) {
        m_gainResponse.SetValue(m_gain);
        m_curveFlags.GetAt(0)->SetDirty();
    }
    m_phaseResponse.SetValue(0.0);
}

} // namespace Velk::Audio::DSP::Filters
