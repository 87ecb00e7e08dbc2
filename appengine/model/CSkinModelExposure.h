#pragma once

#include "appengine/model/ISkinModelExposure.h"

#include <boost/unordered_set.hpp>

#include <set>
#include <string>
#include <string_view>

namespace Velk::AppEngine {

// Exact identifiers in a hash set, patterns in an ordered set. In dotted mode
// an identifier also adds its dotted prefixes ("a.b.c" adds "a" and "a.b")
// and its bracket prefixes ("x[].y[]" adds "x" and "x[].y").
class CSkinModelExposure : public virtual ISkinModelExposure
{
public:
    explicit CSkinModelExposure(bool dotted = true);
    ~CSkinModelExposure() override;
    CSkinModelExposure(const CSkinModelExposure&) = delete;
    CSkinModelExposure& operator=(const CSkinModelExposure&) = delete;

    void AddIdentifier(const char* identifier) override;
    bool IsExposed(const char* identifier) const override;
    void EnumerateIdentifiers(IIdentifierSink& sink, const char* prefix, const char* replacement) const override;

    void ClearIdentifiers();
    bool IsDotted() const { return m_dotted; }
    bool IsEmpty() const { return m_exact.empty() && m_patterns.empty(); }

private:
    void Insert(const std::string& identifier);
    bool Matches(std::string_view identifier) const;

    boost::unordered_set<std::string> m_exact;
    std::set<std::string> m_patterns;
    bool m_dotted;
};

} // namespace Velk::AppEngine
