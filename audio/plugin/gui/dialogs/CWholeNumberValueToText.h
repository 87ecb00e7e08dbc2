#pragma once

#include "datamodel/objects/CParamValueToText.h"

namespace Velk::Audio::Plugin {

// Whole numbers ("%.0f"); a typed text is taken only when all of it is one
// decimal integer (blanks around it allowed): "12abc" or "1e" change nothing.
class CWholeNumberValueToText : public Velk::DataModel::Objects::CParamValueToText
{
public:
    CWholeNumberValueToText() : CParamValueToText("%.0f", false, "{value}") {}
    CWholeNumberValueToText(const CWholeNumberValueToText& other) = default;

    bool TextToValue(const char* text, double* value) const override;
    Velk::DataModel::Objects::IParamValueToText* Clone() const override { return new CWholeNumberValueToText(*this); }
};

} // namespace Velk::Audio::Plugin
