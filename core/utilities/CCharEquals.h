#pragma once

#include "core/containers/CCharString.h"

#include <cstring>

namespace Velk::CoreUtilities {

// Key equality of the text-keyed hash maps: plain strings byte for byte
// (null as the empty text), CCharString keys with the string's equality.
struct CCharEquals
{
    bool operator()(const char* a, const char* b) const noexcept
    {
        return std::strcmp(a ? a : "", b ? b : "") == 0;
    }
    bool operator()(const Velk::Core::CCharString& a, const Velk::Core::CCharString& b) const noexcept
    {
        return a == b;
    }
};

} // namespace Velk::CoreUtilities
