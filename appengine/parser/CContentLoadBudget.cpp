#include "appengine/parser/CContentLoadBudget.h"

#include "appengine/access/CSkinAuthority.h"
#include "appengine/access/ContentBudgets.h"
#include "core/files/ConfinedFiles.h"
#include "core/serialization/IMessageLog.h"

#include <algorithm>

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
    m_limit[kDecodedPixels] = ContentBudgets::kMaxDecodedPixels;
    // The pixels go to the account of the window the load is for.
    if (const std::shared_ptr<CSkinAuthority> authority = CSkinAuthority::GetCurrent())
        m_pixels = authority->GetPixelAccount();
    else
        m_pixels = std::make_shared<Velk::System::CContentPixelAccount>(
            ContentBudgets::kMaxDecodedPixels, ContentBudgets::kMaxWindowPictureDrawSeconds);
}

bool CContentLoadBudget::ChargeDecodedPixels(const std::string& path, uint64_t width, uint64_t height,
                                             bool logRefusal)
{
    const uint64_t remaining = m_limit[kDecodedPixels] - m_used[kDecodedPixels];
    const bool withinLoad = height == 0 || width <= remaining / height;
    if (withinLoad && m_pixels->Charge(width, height)) {
        m_used[kDecodedPixels] += size_t(width * height);
        return true;
    }
    if (logRefusal && std::find(m_refusedPictures.begin(), m_refusedPictures.end(), path) == m_refusedPictures.end()) {
        m_refusedPictures.push_back(path);
        const std::string text = withinLoad ? m_pixels->DescribeRefusal(path, width, height)
                                            : "'" + Velk::System::PrintablePath(path) + "': a picture of " +
                                                  std::to_string(width) + " x " + std::to_string(height) +
                                                  " pixels is left out, " + DescribeLimit(kDecodedPixels) + ".";
        // A load at run time (a sub-skin's) tells the window, once for all
        // its loads; a load of its own keeps it in its log.
        if (!m_pixels->TellRefusal(text) && m_log)
            m_log->Log(1, text.c_str(), 0);
    }
    return false;
}

void CContentLoadBudget::ReportPicture(const std::string& path, const std::string& text)
{
    std::string key = path;
    key += '\0';
    key += text;
    if (std::find(m_reportedPictures.begin(), m_reportedPictures.end(), key) != m_reportedPictures.end())
        return;
    m_reportedPictures.push_back(std::move(key));
    if (m_log)
        m_log->Log(1, ("'" + Velk::System::PrintablePath(path) + "': " + text).c_str(), 0);
}

std::shared_ptr<Velk::System::IContentReadContext> CContentLoadBudget::Retain()
{
    // Made once the folders are known: every picture of the load draws
    // within the same folders after the load, counted where the part of the
    // load that named it counts (a sub-skin's share goes with the sub-skin).
    for (const auto& [pixels, retained] : m_retained)
        if (pixels == m_pixels)
            return retained;
    m_retained.emplace_back(m_pixels,
                            std::make_shared<Velk::System::CRetainedContentReads>(m_readableFolders, m_pixels));
    return m_retained.back().second;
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
    case kDecodedPixels:
        return "more than " + limit + " pixels of pictures decoded in one load";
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
        // A load for no window is a window of its own.
        if (!CSkinAuthority::GetCurrent())
            m_authority = std::make_unique<CSkinAuthorityScope>(std::make_shared<CSkinAuthority>());
        m_own = std::make_unique<CContentLoadBudget>();
        t_current = m_own.get();
        m_context = std::make_unique<Velk::System::CContentReadContextScope>(m_own.get());
    }
    m_budget = t_current;
}

CContentLoadScope::~CContentLoadScope()
{
    m_context.reset();
    if (m_own)
        t_current = nullptr;
}

CPixelShareScope::CPixelShareScope(CContentLoadBudget& budget,
                                   const std::shared_ptr<Velk::System::CContentPixelAccount>& parent)
    : m_budget(budget)
    , m_previous(budget.m_pixels)
    , m_share(std::make_shared<Velk::System::CContentPixelAccount>(parent ? parent : budget.m_pixels))
{
    m_budget.m_pixels = m_share;
}

CPixelShareScope::~CPixelShareScope()
{
    m_budget.m_pixels = std::move(m_previous);
}

} // namespace Velk::AppEngine
