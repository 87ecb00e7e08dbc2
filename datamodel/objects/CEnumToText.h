#pragma once

#include "core/containers/CCharString.h"
#include "core/containers/TDynamicVector.h"
#include "datamodel/objects/IParamValueToText.h"

namespace Velk::DataModel::Objects {

// Shows integer values as the items of a ";"-separated list.
class CEnumToText : public IParamValueToText
{
public:
    using Items = Velk::Core::TDynamicVector<Velk::Core::CCharString, Velk::Core::CStepGrowthStrategy,
                                             Velk::Core::TEqualOperatorCopier<Velk::Core::CCharString>>;

    CEnumToText(const char* items, int firstValue = 0, bool parseAsReal = false);
    CEnumToText(const CEnumToText& other);
    CEnumToText& operator=(const CEnumToText&) = delete;
    ~CEnumToText() override = default;

    void ValueToText(double value, char** text) const override;
    bool TextToValue(const char* text, double* value) const override;
    IParamValueToText* Clone() const override;

    void SetItems(const char* items, int firstValue);
    void SetOutOfBoundsText(const char* text);

    int GetItemsCount() const { return m_items.GetCount(); }
    // The index of the item a text names (as TextToValue reads it), or -1.
    int FindItem(const char* text) const;
    const char* GetItem(int index) const { return m_items[index].GetString(); }
    int GetFirstValue() const { return m_firstValue; }
    bool IsCaseSensitive() const { return m_caseSensitive; }
    void SetCaseSensitive(bool caseSensitive) { m_caseSensitive = caseSensitive; }
    bool GetParseAsReal() const { return m_parseAsReal; }
    const char* GetOutOfBoundsText() const { return m_outOfBoundsText.GetString(); }

private:
    Items m_items;
    int m_firstValue;
    bool m_caseSensitive = false;
    bool m_parseAsReal;
    Velk::Core::CCharString m_outOfBoundsText;
};

} // namespace Velk::DataModel::Objects
