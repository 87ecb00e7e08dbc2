#pragma once

#include "datamodel/capture/TICaptureObject.h"

namespace Velk::DataModel {

class IConstObjectInfo;

namespace Objects {
class IConstParamInfo;
class IConstStringInfo;
} // namespace Objects

// How capture objects show their values as text and take them back. Every
// returned text is new (array new) and belongs to the caller.

// The converter's text, then " " and the unit when the unit is not empty.
char* ParamValueAsText(const Objects::IConstParamInfo& info, double value);
// A copy; null gives null.
char* StringValueAsText(const char* value);
// A copy of the description's name.
char* ObjectNameAsText(const IConstObjectInfo& info);

// Parses with the description's converter and sets the number clamped to the
// description's range (a NaN stays NaN; minimum above maximum gives the
// maximum); text that does not parse changes nothing and gives false. A
// number written with a decimal comma reads as the number it shows; one with
// more than one separator (a thousands mark beside the decimal one) does not
// parse.
bool SetParamValueFromText(TICaptureObject<double, Objects::IConstParamInfo>& object, const char* text);
void SetStringValueFromText(TICaptureObject<const char*, Objects::IConstStringInfo>& object, const char* text);

} // namespace Velk::DataModel
