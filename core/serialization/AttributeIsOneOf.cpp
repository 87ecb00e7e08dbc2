#include "core/serialization/AttributeIsOneOf.h"

#include <cstring>

#include "core/serialization/IReadDataStream.h"

namespace Velk::Containers {

bool AttributeIsOneOf(const Velk::Serialization::IReadDataStream& stream, const char* key, int& index,
                      int n, const char* const* names)
{
    char* text = nullptr;
    if (!stream.ReadString(key, &text))
        return false;
    bool found = false;
    for (int i = 0; i < n && names; ++i) {
        if (names[i] && std::strcmp(text ? text : "", names[i]) == 0) {
            index = i;
            found = true;
            break;
        }
    }
    delete[] text;
    return found;
}

} // namespace Velk::Containers

