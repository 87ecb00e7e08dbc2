#pragma once

#include "core/containers/CCharString.h"
#include "core/events/CEventProvider.h"
#include "datamodel/objects/IParamValueToText.h"

namespace Velk::DataModel::Objects {

// Prints a value with a printf format into a template ("{value}" is the
// placeholder), optionally with metric prefixes, significant digits and
// trailing zeros dropped.
class CParamValueToText : public IParamValueToText
{
public:
    // Used in place of a format that is not one bounded numeric conversion.
    static constexpr const char* kDefaultFormat = "%.1f";

    CParamValueToText(const char* format = "%.2f", bool valueSuffix = false, const char* textTemplate = "{value}");
    CParamValueToText(const CParamValueToText& other);
    CParamValueToText& operator=(const CParamValueToText&) = delete;
    ~CParamValueToText() override = default;

    void ValueToText(double value, char** text) const override;
    bool TextToValue(const char* text, double* value) const override;
    IParamValueToText* Clone() const override;

    void SetFormat(const char* format);
    void SetValueFormat(const char* valueFormat);
    void SetValueSuffix(bool valueSuffix);
    void SetSignificantDigits(int digits);
    void SetDropTrailingZeros(bool drop);
    void SetAddSpaceAfterValue(bool add);

    const char* GetFormat() const { return m_format.GetString(); }
    const char* GetValueFormat() const { return m_valueFormat.GetString(); }
    const char* GetTemplate() const { return m_template.GetString(); }
    bool GetValueSuffix() const { return m_valueSuffix; }
    int GetSignificantDigits() const { return m_significantDigits; }
    bool GetDropTrailingZeros() const { return m_dropTrailingZeros; }
    bool GetAddSpaceAfterValue() const { return m_addSpaceAfterValue; }
    Velk::Core::IEventProvider* GetEventProvider() const;

    // True when the text is empty or starts like a value format; whether it
    // also prints safely is checked where it is used (SetValueFormat).
    static bool IsValidValueFormat(const char* valueFormat);
    // True when the format holds exactly one numeric conversion of a double
    // (at most two digits of width and of precision), with any literal text
    // and "%%" around it.
    static bool IsValidFormat(const char* format);

protected:
    // Appends the template with the formatted value in place.
    void FormatInto(double value, Velk::Core::CCharString& out) const;

private:
    void FormatValue(double value, Velk::Core::CCharString& out) const;
    void Changed();

    Velk::Core::CCharString m_template;
    Velk::Core::CCharString m_format;
    Velk::Core::CCharString m_valueFormat;
    bool m_valueSuffix;
    mutable Velk::Core::CEventProvider m_events;
    int m_significantDigits = -1;
    bool m_dropTrailingZeros = false;
    bool m_addSpaceAfterValue = false;
};

// Shows an off text in place of the values past a limit, and reads the off text back
// as the limit.
class CParamValueToTextWithOffText : public CParamValueToText
{
public:
    void ValueToText(double value, char** text) const override;
    bool TextToValue(const char* text, double* value) const override;

    const char* GetOffText() const { return m_offText.GetString(); }

protected:
    CParamValueToTextWithOffText(double limit, const char* format, const char* offText, bool valueSuffix,
                                 const char* textTemplate);
    CParamValueToTextWithOffText(const CParamValueToTextWithOffText& other) = default;

    // Whether value shows as the off text.
    virtual bool IsOff(double value) const = 0;

    double m_limit;

private:
    Velk::Core::CCharString m_offText;
};

// Shows the off text for values at or above the ceiling.
class CParamValueToTextWithOffCeiling : public CParamValueToTextWithOffText
{
public:
    CParamValueToTextWithOffCeiling(double ceiling, const char* format, const char* offText, bool valueSuffix = false,
                                    const char* textTemplate = "{value}");
    CParamValueToTextWithOffCeiling(const CParamValueToTextWithOffCeiling& other) = default;

    IParamValueToText* Clone() const override;

    double GetCeiling() const { return m_limit; }

protected:
    bool IsOff(double value) const override { return value >= m_limit; }
};

// Shows the off text for values at or below the threshold.
class CParamValueToTextWithOffThreshold : public CParamValueToTextWithOffText
{
public:
    CParamValueToTextWithOffThreshold(double threshold, const char* format, const char* offText,
                                      bool valueSuffix = false, const char* textTemplate = "{value}");
    CParamValueToTextWithOffThreshold(const CParamValueToTextWithOffThreshold& other) = default;

    IParamValueToText* Clone() const override;

    double GetThreshold() const { return m_limit; }

protected:
    bool IsOff(double value) const override { return value <= m_limit; }
};

} // namespace Velk::DataModel::Objects
