#include "audio/plugin/gui/dialogs/CWholeNumberValueToText.h"

#include <charconv>
#include <cstring>

namespace Velk::Audio::Plugin {

bool CWholeNumberValueToText::TextToValue(const char* text, double* value) const
{
    if (!text || !value)
        return false;
    const char* begin = text;
    const char* end = text + std::strlen(text);
    while (begin < end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t'))
        --end;
    if (begin < end && *begin == '+')
        ++begin;
    long long number = 0;
    const auto result = std::from_chars(begin, end, number);
    if (begin == end || result.ec != std::errc() || result.ptr != end)
        return false;
    *value = double(number);
    return true;
}

} // namespace Velk::Audio::Plugin
