#pragma once

namespace Velk::DataModel::Objects {

// Converts a parameter value to the text shown to the user and back.
class IParamValueToText
{
public:
    // Stores a new text (array new; the caller frees it) in *text.
    virtual void ValueToText(double value, char** text) const = 0;
    // False when the text did not parse; *value must then not be used.
    virtual bool TextToValue(const char* text, double* value) const = 0;
    virtual IParamValueToText* Clone() const = 0;
    virtual ~IParamValueToText() = default;
};

// Maps a parameter value to a normalised control position and back.
class IParamPositionMapper
{
public:
    virtual double ValueToPosition(double value) const = 0;
    virtual double PositionToValue(double position) const = 0;
    virtual IParamPositionMapper* Clone() const = 0;
    virtual ~IParamPositionMapper() = default;
};

} // namespace Velk::DataModel::Objects
