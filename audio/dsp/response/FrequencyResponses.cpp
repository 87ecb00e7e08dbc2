#include "audio/dsp/response/FrequencyResponses.h"

#include "core/runtime/TStaticFactory.h"
#include "core/serialization/IReadDataStream.h"
#include "core/serialization/IWriteDataStream.h"

#include <cmath>
#include <string>

namespace Velk::Audio::DSP::Functions {
namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

// Reads one coefficient: a missing key resets it and fails on a full stream,
// keeps it on an incremental one.
bool ReadCoefficient(const Velk::Serialization::IReadDataStream& stream, const char* key, double& value,
                     double defaultValue)
{
    double read = 0.0;
    if (stream.ReadDouble(key, read)) {
        value = read;
        return true;
    }
    if (stream.IsIncremental())
        return true;
    value = defaultValue;
    return false;
}

double Magnitude(double re, double im)
{
    return std::sqrt(re * re + im * im);
}

class CBiquadsSerializer : public Velk::Serialization::ISerialize, public Velk::Serialization::IDeSerialize
{
public:
    explicit CBiquadsSerializer(CFilterCascadeGainResponse::Biquads& biquads) : m_biquads(biquads) {}

    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override
    {
        const int count = m_biquads.count;
        bool ok = stream.WriteInt("filterCount", count);
        for (int i = 0; i < count; ++i)
            ok = stream.WriteObject(("filter" + std::to_string(i)).c_str(), m_biquads.data[i]) && ok;
        return ok;
    }

    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override
    {
        bool ok = true;
        int count = 0;
        if (stream.ReadInt("filterCount", count)) {
            if (count < 0 || count > CFilterCascadeGainResponse::kMaxBiquads)
                return false;
            m_biquads.SetSize(count, true);
        } else if (!stream.IsIncremental()) {
            ok = false;
        }
        for (int i = 0; i < m_biquads.count; ++i) {
            CBiquadGain& biquad = m_biquads.data[i];
            if (!stream.ReadObject(("filter" + std::to_string(i)).c_str(), biquad) && !stream.IsIncremental())
                ok = false;
        }
        return ok;
    }

private:
    CFilterCascadeGainResponse::Biquads& m_biquads;
};

} // namespace

double PhaseInTurns(double re, double im)
{
    const double m = Magnitude(re, im);
    if (m == 0.0)
        return 0.0;
    const double c = std::fmax(-1.0, std::fmin(1.0, re / m));
    const double turns = std::acos(c) / kTwoPi;
    return im < 0.0 ? 1.0 - turns : turns;
}

bool CBiquadFrequencyResponse::SerializeTo(Velk::Serialization::IWriteDataStream& stream) const
{
    bool ok = stream.WriteDouble("inputCoeff0", a0);
    ok = stream.WriteDouble("inputCoeff1", a1) && ok;
    ok = stream.WriteDouble("inputCoeff2", a2) && ok;
    ok = stream.WriteDouble("outputCoeff1", b1) && ok;
    ok = stream.WriteDouble("outputCoeff2", b2) && ok;
    ok = stream.WriteDouble("invSampleRate", invSampleRate) && ok;
    return ok;
}

bool CBiquadFrequencyResponse::DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream)
{
    bool ok = ReadCoefficient(stream, "inputCoeff0", a0, 1.0);
    ok = ReadCoefficient(stream, "inputCoeff1", a1, 0.0) && ok;
    ok = ReadCoefficient(stream, "inputCoeff2", a2, 0.0) && ok;
    ok = ReadCoefficient(stream, "outputCoeff1", b1, 0.0) && ok;
    ok = ReadCoefficient(stream, "outputCoeff2", b2, 0.0) && ok;
    ok = ReadCoefficient(stream, "invSampleRate", invSampleRate, 0.0) && ok;
    return ok;
}

double CBiquadGain::Evaluate(double x) const
{
    const double f = std::fmin(x * invSampleRate, 0.5);
    const double w = kTwoPi * f;
    const double c1 = std::cos(w), s1 = std::sin(w), c2 = std::cos(2.0 * w), s2 = std::sin(2.0 * w);
    const double num = Magnitude(a0 + a1 * c1 + a2 * c2, a1 * s1 + a2 * s2);
    const double den = Magnitude(1.0 - b1 * c1 - b2 * c2, b1 * s1 + b2 * s2);
    return num / den;
}

double CBiquadPhaseShift::Evaluate(double x) const
{
    const double f = x * invSampleRate;
    if (f > 0.5)
        return 0.0;
    const double w = kTwoPi * f;
    const double c1 = std::cos(w), s1 = std::sin(w), c2 = std::cos(2.0 * w), s2 = std::sin(2.0 * w);
    return PhaseInTurns(a0 + a1 * c1 + a2 * c2, a1 * s1 + a2 * s2) -
           PhaseInTurns(1.0 + b1 * c1 + b2 * c2, b1 * s1 + b2 * s2);
}

bool CMonoQuadFrequencyResponse::SerializeTo(Velk::Serialization::IWriteDataStream& stream) const
{
    bool ok = stream.WriteDouble("inputCoeff0", a0);
    ok = stream.WriteDouble("inputCoeff1", a1) && ok;
    ok = stream.WriteDouble("outputCoeff1", b1) && ok;
    ok = stream.WriteDouble("invSampleRate", invSampleRate) && ok;
    return ok;
}

bool CMonoQuadFrequencyResponse::DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream)
{
    bool ok = ReadCoefficient(stream, "inputCoeff0", a0, 0.0);
    ok = ReadCoefficient(stream, "inputCoeff1", a1, 0.0) && ok;
    ok = ReadCoefficient(stream, "outputCoeff1", b1, 0.0) && ok;
    ok = ReadCoefficient(stream, "invSampleRate", invSampleRate, 0.0) && ok;
    return ok;
}

double CMonoQuadGain::Evaluate(double x) const
{
    const double f = std::fmin(x * invSampleRate, 0.5);
    const double w = kTwoPi * f;
    const double c = std::cos(w), s = std::sin(w);
    return Magnitude(a0 + a1 * c, a1 * s) / Magnitude(1.0 - b1 * c, b1 * s);
}

double CMonoQuadPhaseShift::Evaluate(double x) const
{
    const double f = x * invSampleRate;
    if (f > 0.5)
        return 0.0;
    const double w = kTwoPi * f;
    const double c = std::cos(w), s = std::sin(w);
    return PhaseInTurns(a0 + a1 * c, a1 * s) - PhaseInTurns(1.0 + b1 * c, b1 * s);
}

double CFilterCascadeGainResponse::Evaluate(double x) const
{
    double value = useOddStage ? oddFilter.Evaluate(x) : 1.0;
    for (int32_t i = 0; i < biquads.count; ++i)
        value *= biquads.data[i].Evaluate(x);
    return value;
}

bool CFilterCascadeGainResponse::SerializeTo(Velk::Serialization::IWriteDataStream& stream) const
{
    CBiquadsSerializer list(const_cast<Biquads&>(biquads));
    bool ok = stream.WriteObject("biquads", list);
    ok = stream.WriteBool("useOddStage", useOddStage) && ok;
    ok = stream.WriteObject("oddFilter", oddFilter) && ok;
    return ok;
}

bool CFilterCascadeGainResponse::DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream)
{
    const bool incremental = stream.IsIncremental();
    CBiquadsSerializer list(biquads);
    bool ok = stream.ReadObject("biquads", list) || incremental;
    bool odd = false;
    if (stream.ReadBool("useOddStage", odd)) {
        useOddStage = odd;
    } else if (!incremental) {
        useOddStage = false;
        ok = false;
    }
    if (!stream.ReadObject("oddFilter", oddFilter) && !incremental)
        ok = false;
    return ok;
}

VELK_REGISTER_CLASS(CBiquadGain, Velk::Math::IFunction);
VELK_REGISTER_CLASS(CBiquadPhaseShift, Velk::Math::IFunction);
VELK_REGISTER_CLASS(CMonoQuadGain, Velk::Math::IFunction);
VELK_REGISTER_CLASS(CMonoQuadPhaseShift, Velk::Math::IFunction);
VELK_REGISTER_CLASS(CFilterCascadeGainResponse, Velk::Math::IFunction);

} // namespace Velk::Audio::DSP::Functions
