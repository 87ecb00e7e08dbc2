#pragma once

#include "core/events/TCommand.h"
#include "datamodel/capture/CCaptureString.h"
#include "datamodel/links/TICaptureObjectWrapper.h"
#include "datamodel/objects/CEnumToText.h"

namespace Velk::DataModel::Objects {

class IParamInfo;
class IParamValueToText;

// A string holding ';'-separated names that become the value-to-text
// converter and the maximum of a target parameter's description. The target
// receives converters of its own (clones it owns), so it never points into a
// builder that is gone.
class CParamTextEnumValueBuilderString : public virtual CCaptureString,
                                         public virtual TICaptureObjectWrapper<const char*, IConstStringInfo>
{
public:
    // The target is not owned; the fallback (for an empty list) is.
    CParamTextEnumValueBuilderString(IParamInfo* target, IParamValueToText* fallback = nullptr);
    ~CParamTextEnumValueBuilderString() override;

    void SetCaseSensitive(bool caseSensitive);
    bool IsCaseSensitive() const { return m_enumToText.IsCaseSensitive(); }
    void SetOutOfBoundsText(const char* text);

    // Stops following the target; the converters it received stay its own.
    void Disconnect() override;

    const CEnumToText& GetEnumToText() const { return m_enumToText; }

    // Hands the target fresh converters (after the fallback's format changed).
    void Rebuild();

protected:
    void StoreTextQuietly(const char* value) override;

private:
    void OnTargetChanged();

    CEnumToText m_enumToText;
    IParamValueToText* m_fallback;
    IParamInfo* m_target;
    Velk::Core::TCommand<CParamTextEnumValueBuilderString> m_targetCommand;
    // The target's converter is a clone of the enumeration converter.
    bool m_enumInstalled = false;
};

// The nearest integer, halves away from zero.
int RoundHalfAway(double value);

} // namespace Velk::DataModel::Objects
