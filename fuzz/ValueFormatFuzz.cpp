// Value formats of parameters: printf-style formats, value formats and text
// templates come from skins; any of them prints and parses without reading or
// writing out of bounds.

#include "datamodel/objects/CParamValueToText.h"
#include "fuzz/FuzzSupport.h"

#include <cstring>
#include <limits>
#include <memory>
#include <string>

using Velk::DataModel::Objects::CParamValueToText;
using Velk::DataModel::Objects::IParamValueToText;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    VelkFuzz::CInput input(data, size);
    const uint8_t flags = input.Byte();
    const int digits = int(input.Byte() % 24) - 2;
    double parsedNumber = 0.0;
    if (input.Left() >= sizeof parsedNumber)
        std::memcpy(&parsedNumber, input.Here(), sizeof parsedNumber);
    const std::string format = input.Text();
    const std::string textTemplate = input.Text();
    const std::string valueFormat = input.Text();
    const std::string text = input.Rest();

    CParamValueToText converter(format.c_str(), (flags & 1) != 0, textTemplate.c_str());
    if (flags & 2)
        converter.SetValueFormat(valueFormat.c_str());
    if (flags & 4)
        converter.SetFormat(valueFormat.c_str());
    converter.SetSignificantDigits(digits);
    converter.SetDropTrailingZeros((flags & 8) != 0);
    converter.SetAddSpaceAfterValue((flags & 16) != 0);
    CParamValueToText::IsValidFormat(format.c_str());
    CParamValueToText::IsValidValueFormat(valueFormat.c_str());

    const std::unique_ptr<IParamValueToText> clone(converter.Clone());
    const double values[] = {0.0, -1.5, 1234.5678, 1e300, -1e-300, std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(), parsedNumber};
    for (double v : values) {
        for (const IParamValueToText* c : {static_cast<const IParamValueToText*>(&converter), static_cast<const IParamValueToText*>(clone.get())}) {
            char* printed = nullptr;
            c->ValueToText(v, &printed);
            const std::unique_ptr<char[]> owned(printed);
            double back = 0.0;
            if (printed)
                c->TextToValue(printed, &back);
        }
    }
    double value = 0.0;
    converter.TextToValue(text.c_str(), &value);
    return 0;
}
