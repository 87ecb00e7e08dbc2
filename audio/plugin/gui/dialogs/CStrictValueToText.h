#pragma once

#include "core/containers/CCharString.h"
#include "core/ownership/TOwnership.h"
#include "datamodel/objects/IParamValueToText.h"

namespace Velk::Audio::Plugin {

// A parameter's own value texts, taking a typed text only when all of it is
// one finite number, optionally followed by a metric prefix and the unit
// ("-12", "-12 dB", "1.5k Hz"): "12abc" changes nothing. The inner
// conversion then reads the value.
class CStrictValueToText : public Velk::DataModel::Objects::IParamValueToText
{
public:
    // The inner conversion is cloned (null: plain numbers).
    CStrictValueToText(const Velk::DataModel::Objects::IParamValueToText* inner, const char* unit);
    CStrictValueToText(const CStrictValueToText& other);
    CStrictValueToText& operator=(const CStrictValueToText&) = delete;
    ~CStrictValueToText() override;

    void ValueToText(double value, char** text) const override;
    bool TextToValue(const char* text, double* value) const override;
    Velk::DataModel::Objects::IParamValueToText* Clone() const override { return new CStrictValueToText(*this); }

    // Whether the whole text is a number with an optional prefix and unit.
    static bool IsWholeValueText(const char* text, const char* unit);

private:
    Velk::DataModel::Objects::IParamValueToText* m_inner;
    Velk::Core::CCharString m_unit;
};

} // namespace Velk::Audio::Plugin
