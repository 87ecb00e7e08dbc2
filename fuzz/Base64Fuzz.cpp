// Base64 texts (XML byte values) and the key alphabet of typed-object
// content: decoding never writes past its block, sizes agree, and encoded
// bytes decode to themselves.

#include "core/serialization/Base64.h"
#include "fuzz/FuzzSupport.h"

#include <cstring>
#include <memory>
#include <string>

using namespace Velk::Serialization;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const char* c = text.c_str(); // up to the first NUL, as stored texts are
    unsigned n = 0;
    const std::unique_ptr<uint8_t[]> decoded(DecodeTextAsBytes(c, n));
    const unsigned expected = DecodedTextSize(c, std::strlen(c));
    if (decoded) {
        FUZZ_CHECK(n == expected);
        std::unique_ptr<uint8_t[]> into(new uint8_t[n + 1]);
        FUZZ_CHECK(DecodeTextAsBytesInto(into.get(), c) == n);
        FUZZ_CHECK(std::memcmp(into.get(), decoded.get(), n) == 0);
        const std::unique_ptr<char[]> again(EncodeBytesAsText(decoded.get(), n));
        unsigned m = 0;
        const std::unique_ptr<uint8_t[]> twice(DecodeTextAsBytes(again.get(), m));
        FUZZ_CHECK(m == n && (n == 0 || std::memcmp(twice.get(), decoded.get(), n) == 0));
    }

    // Any bytes encode and decode back, and keys keep to their alphabet.
    const std::unique_ptr<char[]> encoded(EncodeBytesAsText(data, unsigned(size)));
    FUZZ_CHECK(std::strlen(encoded.get()) == (size + 2) / 3 * 4);
    unsigned m = 0;
    const std::unique_ptr<uint8_t[]> back(DecodeTextAsBytes(encoded.get(), m));
    FUZZ_CHECK(m == size && (size == 0 || std::memcmp(back.get(), data, size) == 0));
    const std::unique_ptr<char[]> key(EncodeBytesAsKey(data, unsigned(size)));
    FUZZ_CHECK(std::strlen(key.get()) == (size * 4 + 2) / 3);
    for (const char* k = key.get(); *k; ++k)
        FUZZ_CHECK((*k >= 'A' && *k <= 'Z') || (*k >= 'a' && *k <= 'z') || (*k >= '0' && *k <= '9') || *k == '.' ||
                   *k == '_');
    return 0;
}
