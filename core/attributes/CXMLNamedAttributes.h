#pragma once

#include "core/attributes/CNamedAttributes.h"

namespace Velk::AppEngine {

// The attributes of one XML element of the skin language; the reader hands
// them over as UTF-16 text.
class CXMLNamedAttributes : public Velk::Containers::CNamedAttributes
{
public:
    using CNamedAttributes::CNamedAttributes;
    using CNamedAttributes::operator=;

    // Stores the UTF-8 forms of name and value (a null value stays null);
    // a null or empty name stores nothing.
    virtual void SetWideValue(const char16_t* name, const char16_t* value);
};

} // namespace Velk::AppEngine
