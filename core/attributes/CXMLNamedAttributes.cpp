#include "core/attributes/CXMLNamedAttributes.h"

#include "core/win32/CUTF8Converter.h"

#include <memory>

namespace Velk::AppEngine {

void CXMLNamedAttributes::SetWideValue(const char16_t* name, const char16_t* value)
{
    Velk::System::CUTF8Converter converter;
    const std::unique_ptr<char[]> utf8Name(converter.DetachUTF8(name));
    char* utf8Value = converter.DetachUTF8(value);
    // Adopts the converted value, or frees it when nothing is stored.
    SetAdoptedValue(utf8Name.get(), utf8Value);
}

} // namespace Velk::AppEngine
