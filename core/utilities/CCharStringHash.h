#pragma once

#include "core/containers/CCharString.h"

#include <cstddef>
#include <cstdint>

namespace Velk::CoreUtilities {

// 32-bit FNV-1a over the bytes of a text, the terminating NUL excluded; null
// hashes like the empty text (2166136261).
inline uint32_t ComputeStringHash(const char* text)
{
    uint32_t hash = 2166136261u;
    if (text) {
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
            hash ^= *p;
            hash *= 16777619u;
        }
    }
    return hash;
}

// The hash of every text-keyed hash map: plain-string and CCharString keys
// hash alike.
struct CCharStringHash
{
    size_t operator()(const char* key) const noexcept { return ComputeStringHash(key); }
    size_t operator()(const Velk::Core::CCharString& key) const noexcept { return ComputeStringHash(key.GetString()); }
};

} // namespace Velk::CoreUtilities
