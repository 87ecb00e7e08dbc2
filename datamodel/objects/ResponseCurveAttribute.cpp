#include "datamodel/objects/ResponseCurveAttribute.h"

#include "core/attributes/INamedAttributes.h"

#include <cstring>

namespace Velk::DataModel {

unsigned ParseResponseCurveAttribute(const Velk::Containers::IConstNamedAttributes& attributes, const char* name)
{
    static const struct {
        const char* word;
        unsigned curve;
    } kCurves[] = {{"log3", 0}, {"log2", 1}, {"log1", 2},   {"square_root", 4}, {"log", 5},
                   {"exp", 7},  {"square", 8}, {"exp1", 10}, {"exp2", 11},       {"exp3", 12}};
    const char* word = name ? attributes.GetValue(name) : nullptr;
    if (word)
        for (const auto& entry : kCurves)
            if (std::strcmp(word, entry.word) == 0)
                return entry.curve;
    return 6;
}

} // namespace Velk::DataModel
