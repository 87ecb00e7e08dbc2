#include "appengine/model/CSkinModelExposure.h"

#include "core/utilities/StringFunctions.h"

#include <boost/container_hash/hash.hpp>

#include <vector>

namespace Velk::AppEngine {

namespace {

bool IsPattern(const std::string& text)
{
    return text.find_first_of("*?") != std::string::npos;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// "voices[12].gain[3]" gives "voices[].gain[]"; a '[' without its ']' keeps
// the rest of the text.
std::string WithoutIndexes(const std::string& text)
{
    std::string result;
    result.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        result.push_back(c);
        ++i;
        if (c == '[') {
            const size_t close = text.find(']', i);
            if (close == std::string::npos) {
                result.append(text, i, std::string::npos);
                break;
            }
            i = close;
        }
    }
    return result;
}

} // namespace

CSkinModelExposure::CSkinModelExposure(bool dotted)
    : m_exact(11)
    , m_dotted(dotted)
{
    m_exact.max_load_factor(1.0f);
}

CSkinModelExposure::~CSkinModelExposure() = default;

void CSkinModelExposure::Insert(const std::string& identifier)
{
    if (IsPattern(identifier))
        m_patterns.insert(identifier);
    else
        m_exact.insert(identifier);
}

void CSkinModelExposure::AddIdentifier(const char* identifier)
{
    if (!identifier)
        return;
    std::string text(identifier);
    // An index written as a wildcard stands for every index.
    ReplaceAll(text, "[*]", "[]");
    if (!m_dotted) {
        Insert(text);
        return;
    }
    for (size_t dot = text.find('.'); dot != std::string::npos; dot = text.find('.', dot + 1))
        Insert(text.substr(0, dot));
    Insert(text);
    for (size_t bracket = text.find('['); bracket != std::string::npos; bracket = text.find('[', bracket + 1))
        Insert(text.substr(0, bracket));
}

namespace {

// Looks identifiers up without copying them: the model asks once for every
// sub-object it might publish.
struct SViewHash
{
    size_t operator()(std::string_view text) const { return boost::hash_range(text.begin(), text.end()); }
};
struct SViewEqual
{
    bool operator()(std::string_view a, const std::string& b) const { return a == b; }
};

} // namespace

bool CSkinModelExposure::Matches(std::string_view identifier) const
{
    if (m_exact.find(identifier, SViewHash(), SViewEqual()) != m_exact.end())
        return true;
    if (m_patterns.empty())
        return false;
    const std::string text(identifier);
    for (const std::string& pattern : m_patterns)
        if (Velk::CoreUtilities::WildcardMatch(text.c_str(), pattern.c_str(), true))
            return true;
    return false;
}

bool CSkinModelExposure::IsExposed(const char* identifier) const
{
    if (!identifier)
        return false;
    const std::string_view text(identifier);
    if (text.find('[') != std::string_view::npos) {
        const std::string reduced = WithoutIndexes(std::string(text));
        if (reduced != text && Matches(reduced))
            return true;
    }
    return Matches(text);
}

void CSkinModelExposure::EnumerateIdentifiers(IIdentifierSink& sink, const char* prefix, const char* replacement) const
{
    // Copied first: the sink may be this very set.
    std::vector<std::string> all(m_exact.begin(), m_exact.end());
    all.insert(all.end(), m_patterns.begin(), m_patterns.end());
    const std::string head = Velk::CoreUtilities::IsNullOrEmpty(prefix) ? std::string() : std::string(prefix) + ".";
    for (const std::string& identifier : all) {
        if (!head.empty() && identifier.compare(0, head.size(), head) == 0) {
            std::string renamed = replacement ? std::string(replacement) + "." : std::string();
            renamed.append(identifier, head.size(), std::string::npos);
            sink.AddIdentifier(renamed.c_str());
        } else {
            sink.AddIdentifier(identifier.c_str());
        }
    }
}

void CSkinModelExposure::ClearIdentifiers()
{
    m_exact.clear();
    m_patterns.clear();
}

} // namespace Velk::AppEngine
