#include "datamodel/persistence/SerializationText.h"

#include "core/serialization/Base64.h"
#include "core/serialization/CTypeSerializer.h"
#include "core/utilities/StringFunctions.h"

#include <cstring>
#include <string>

namespace Velk::Serialization {

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool IsXmlChar(unsigned long code)
{
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
           (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

// Length of a well-formed reference "&#xH..H;" (1 to 6 digits) to an
// allowed character at text, else 0.
size_t CharacterReferenceLength(const char* text)
{
    if (text[0] != '&' || text[1] != '#' || text[2] != 'x')
        return 0;
    unsigned long code = 0;
    size_t i = 3;
    for (; i < 9; ++i) {
        const int digit = HexDigit(text[i]);
        if (digit < 0)
            break;
        code = code * 16 + static_cast<unsigned long>(digit);
    }
    if (i == 3 || text[i] != ';' || !IsXmlChar(code))
        return 0;
    return i + 1;
}

} // namespace

char* EncodeName(const void* bytes, unsigned length)
{
    return EncodeBytesAsKey(bytes, length);
}

bool DeSerializeContent(const IReadDataStream& stream, IDeSerialize& object, const char* typeName)
{
    return ReadTypeContent(stream, typeName, object);
}

char* EscapeXmlText(const char* text)
{
    if (!text || !*text)
        return nullptr;
    std::string out;
    out.reserve(std::strlen(text) + 16);
    for (const char* p = text; *p;) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (const size_t reference = CharacterReferenceLength(p)) {
            out.append(p, reference);
            p += reference;
            continue;
        }
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        case '\t': out += "&#x09;"; break;
        case '\n': out += "&#x0A;"; break;
        case '\r': out += "&#x0D;"; break;
        default:
            if (c >= 0x20)
                out += static_cast<char>(c);
            break;
        }
        ++p;
    }
    return Velk::CoreUtilities::DuplicateString(out.c_str());
}

} // namespace Velk::Serialization
