#include "appengine/parser/CContentLoadBudget.h"

#include "appengine/access/ContentBudgets.h"

namespace Velk::AppEngine {

namespace {
thread_local CContentLoadBudget* t_current = nullptr;
}

CContentLoadBudget::CContentLoadBudget()
{
    m_limit[kDocuments] = ContentBudgets::kMaxDocuments;
    m_limit[kDocumentBytes] = ContentBudgets::kMaxDocumentBytes;
    m_limit[kElements] = ContentBudgets::kMaxReplayedElements;
    m_limit[kSubstitutedBytes] = ContentBudgets::kMaxSubstitutedBytes;
    m_limit[kSubSkinLoads] = ContentBudgets::kMaxSubSkinLoads;
}

bool CContentLoadBudget::Charge(EKind kind, size_t amount)
{
    if (m_spent[kind] || amount > m_limit[kind] - m_used[kind]) {
        m_spent[kind] = true;
        if (m_firstSpent == kKindCount)
            m_firstSpent = kind;
        return false;
    }
    m_used[kind] += amount;
    return true;
}

std::string CContentLoadBudget::DescribeLimit(EKind kind) const
{
    const std::string limit = std::to_string(m_limit[kind]);
    switch (kind) {
    case kDocuments:
        return "more than " + limit + " documents read";
    case kDocumentBytes:
        return "more than " + limit + " bytes of documents read";
    case kElements:
        return "more than " + limit + " elements read, replayed or included";
    case kSubstitutedBytes:
        return "more than " + limit + " bytes of text put in by variables, templates and entities";
    case kSubSkinLoads:
        return "more than " + limit + " sub-skins loaded";
    default:
        return "a load budget spent";
    }
}

CContentLoadBudget* CContentLoadBudget::GetCurrent()
{
    return t_current;
}

CContentLoadScope::CContentLoadScope()
{
    if (!t_current) {
        m_own = std::make_unique<CContentLoadBudget>();
        t_current = m_own.get();
    }
    m_budget = t_current;
}

CContentLoadScope::~CContentLoadScope()
{
    if (m_own)
        t_current = nullptr;
}

} // namespace Velk::AppEngine
