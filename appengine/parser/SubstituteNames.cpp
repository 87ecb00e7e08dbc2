#include "appengine/parser/SubstituteNames.h"

#include "core/attributes/CNamedAttributes.h"
#include "core/containers/IConstValueIterator.h"

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Velk::AppEngine {

namespace {

// The substituted form of text into result; false when nothing was replaced.
bool Substitute(const Velk::Containers::IConstNamedAttributes& lookup, const char* text, char separator,
                int32_t maxLength, std::string& result, bool& tooLong)
{
    const char* b = std::strchr(text, separator);
    if (!b)
        return false;
    const char* copied = text; // end of the previous replacement
    bool replaced = false;
    std::string name;
    while (b) {
        const char* c = std::strchr(b + 1, separator);
        if (!c)
            break;
        name.assign(b + 1, c);
        const char* value = lookup.GetValue(name.c_str());
        if (!value) {
            b = c;
            continue;
        }
        result.append(copied, b);
        result.append(value);
        if (result.size() > size_t(maxLength)) {
            tooLong = true;
            return false;
        }
        replaced = true;
        copied = c + 1;
        b = std::strchr(copied, separator);
    }
    if (!replaced)
        return false;
    result.append(copied);
    if (result.size() > size_t(maxLength)) {
        tooLong = true;
        return false;
    }
    return true;
}

} // namespace

bool SubstituteNames(const Velk::Containers::IConstNamedAttributes& lookup, Velk::Core::CCharString& text,
                     char separator, int32_t maxLength, bool* tooLong)
{
    std::string result;
    bool overflow = false;
    const bool replaced = Substitute(lookup, text.GetString(), separator, maxLength, result, overflow);
    if (overflow && tooLong)
        *tooLong = true;
    if (!replaced)
        return false;
    text.Assign(result.c_str(), false);
    return true;
}

bool SubstituteAttributeValues(const Velk::Containers::IConstNamedAttributes& lookup,
                               Velk::Containers::CNamedAttributes& attributes, char separator, int32_t maxLength,
                               bool* tooLong, size_t* written)
{
    if (written)
        *written = 0;
    std::unique_ptr<Velk::Containers::IConstValueIterator<const char*>> names(attributes.GetNames());
    std::unique_ptr<Velk::Containers::IConstValueIterator<const char*>> values(attributes.GetValues());
    if (!names || !values)
        return false;
    // Changes are collected first: the set must not change while it is walked.
    std::vector<std::pair<std::string, std::string>> changes;
    std::string result;
    bool overflow = false;
    for (names->Start(), values->Start(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next()) {
        const char* value = values->GetValue();
        if (!value || !std::strchr(value, separator))
            continue;
        result.clear();
        if (Substitute(lookup, value, separator, maxLength, result, overflow))
            changes.emplace_back(names->GetValue(), result);
    }
    if (overflow && tooLong)
        *tooLong = true;
    for (const auto& change : changes) {
        attributes.SetValue(change.first.c_str(), change.second.c_str());
        if (written)
            *written += change.second.size();
    }
    return !changes.empty();
}

} // namespace Velk::AppEngine
