#pragma once

#include "core/containers/TDynamicVector.h"
#include "math/functions/IFunction.h"

#include <cstdint>

namespace Velk::Audio::DSP::Functions {

// Angle of (re, im) in turns, in [0, 1); 0 for a zero vector.
double PhaseInTurns(double re, double im);

// Coefficients of one biquad section: (a0 + a1 z^-1 + a2 z^-2) over the
// output coefficients b1, b2; x is a frequency that invSampleRate turns into
// cycles per sample.
class CBiquadFrequencyResponse : public Velk::Math::IFunction
{
public:
    double a0 = 1.0;
    double a1 = 0.0;
    double a2 = 0.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double invSampleRate = 0.0;

    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override;
};

class CBiquadGain : public CBiquadFrequencyResponse
{
public:
    static constexpr const char* ClassId = "{F5A5C4CC-51D6-49ec-A269-A3B2B1E8037E}";
    double Evaluate(double x) const override;
    Velk::Math::IFunction* Clone() const override { return new CBiquadGain(*this); }
    const char* GetTypeId() const override { return ClassId; }
};

class CBiquadPhaseShift : public CBiquadFrequencyResponse
{
public:
    static constexpr const char* ClassId = "{EAC674E4-4C25-46bd-8D83-F9BB83604BA7}";
    double Evaluate(double x) const override;
    Velk::Math::IFunction* Clone() const override { return new CBiquadPhaseShift(*this); }
    const char* GetTypeId() const override { return ClassId; }
};

// Coefficients of one first-order section: (a0 + a1 z^-1) over b1.
class CMonoQuadFrequencyResponse : public Velk::Math::IFunction
{
public:
    double a0 = 0.0;
    double a1 = 0.0;
    double b1 = 0.0;
    double invSampleRate = 0.0;

    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override;
};

class CMonoQuadGain : public CMonoQuadFrequencyResponse
{
public:
    static constexpr const char* ClassId = "{6B11EF2E-A2FC-461f-8775-5CAA554B2F35}";
    double Evaluate(double x) const override;
    Velk::Math::IFunction* Clone() const override { return new CMonoQuadGain(*this); }
    const char* GetTypeId() const override { return ClassId; }
};

class CMonoQuadPhaseShift : public CMonoQuadFrequencyResponse
{
public:
    static constexpr const char* ClassId = "{48B0C70A-D795-4688-B588-A030C7283963}";
    double Evaluate(double x) const override;
    Velk::Math::IFunction* Clone() const override { return new CMonoQuadPhaseShift(*this); }
    const char* GetTypeId() const override { return ClassId; }
};

// Magnitude of a cascade of biquads with an optional first-order stage.
class CFilterCascadeGainResponse : public Velk::Math::IFunction
{
public:
    static constexpr const char* ClassId = "{72AD14F5-FAB4-49ca-ADF7-1D4E49DA19FF}";
    // Stored data announcing more sections than this is refused.
    static constexpr int32_t kMaxBiquads = 1024;

    using Biquads = Velk::Core::TDynamicVector<CBiquadGain, Velk::Core::CStepGrowthStrategy,
                                               Velk::Core::TEqualOperatorCopier<CBiquadGain>>;

    CFilterCascadeGainResponse() = default;
    CFilterCascadeGainResponse(const CFilterCascadeGainResponse& other) = default;
    CFilterCascadeGainResponse& operator=(const CFilterCascadeGainResponse& other) = default;

    double Evaluate(double x) const override;
    Velk::Math::IFunction* Clone() const override { return new CFilterCascadeGainResponse(*this); }
    const char* GetTypeId() const override { return ClassId; }
    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override;

    Biquads biquads;
    bool useOddStage = false;
    CMonoQuadGain oddFilter;
};

} // namespace Velk::Audio::DSP::Functions
