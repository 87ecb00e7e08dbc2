#pragma once

#include "core/files/ContentReads.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Velk::Core {
class IMessageLog;
}

// What one load of content (a skin with its includes, scripts and sub-skins,
// a model file) has spent, shared by all its levels: the outermost load on a
// thread owns it and every load started inside it joins it. The readers of
// pictures and fonts below reach it as the thread's content read context.
namespace Velk::AppEngine {

class CSkinAuthorityScope;

class CContentLoadBudget : public Velk::System::IContentReadContext
{
public:
    enum EKind
    {
        kDocuments,
        kDocumentBytes,
        kElements,
        kSubstitutedBytes,
        kSubSkinLoads,
        // Pixels of pictures decoded and rasterised. A picture that would
        // pass it is left out (logged), the load goes on.
        kDecodedPixels,
        kKindCount
    };

    // The limits of ContentBudgets.h.
    CContentLoadBudget();
    CContentLoadBudget(const CContentLoadBudget&) = delete;
    CContentLoadBudget& operator=(const CContentLoadBudget&) = delete;

    void SetLimit(EKind kind, size_t limit) { m_limit[kind] = limit; }
    size_t GetLimit(EKind kind) const { return m_limit[kind]; }
    size_t GetUsed(EKind kind) const { return m_used[kind]; }
    size_t GetRemaining(EKind kind) const { return m_limit[kind] - m_used[kind]; }

    // Adds amount to what kind has spent; false (nothing added, the kind and
    // so the load spent) when that would pass its limit.
    bool Charge(EKind kind, size_t amount);
    bool IsSpent(EKind kind) const { return m_spent[kind]; }
    // The first kind refused in this load, or kKindCount.
    EKind GetSpentKind() const { return m_firstSpent; }
    bool IsAnySpent() const { return m_firstSpent != kKindCount; }

    // The reason a refused load gives: "more than 4096 documents read".
    std::string DescribeLimit(EKind kind) const;

    // The folders this load reads from, set by the load that starts it
    // (from the product's folders and the top file's folder); empty until then.
    void SetReadableFolders(std::vector<std::string> folders) { m_readableFolders = std::move(folders); }
    const std::vector<std::string>& GetReadableFolders() const override { return m_readableFolders; }

    // Counts a picture's pixels; false (nothing counted; when asked, logged
    // once per path as a warning in the load log) when they would pass
    // kDecodedPixels.
    bool ChargeDecodedPixels(const std::string& path, uint64_t width, uint64_t height, bool logRefusal) override;
    void ReportPicture(const std::string& path, const std::string& text) override;
    // The load's folders, with its pixels counted in the account where the
    // load's own go (the same one for each account).
    std::shared_ptr<Velk::System::IContentReadContext> Retain() override;
    // Where the load's pixels go besides its own count: the skin window's
    // account (or a sub-skin's share of it).
    std::shared_ptr<Velk::System::CContentPixelAccount> GetPixelAccount() override { return m_pixels; }
    // The log of the load's first parse, where refused pictures are told.
    void SetLog(Velk::Core::IMessageLog* log) { m_log = log; }
    Velk::Core::IMessageLog* GetLog() const { return m_log; }

    // The budget of the load running on this thread, or null.
    static CContentLoadBudget* GetCurrent();

private:
    friend class CContentLoadScope;
    friend class CPixelShareScope;
    std::vector<std::string> m_readableFolders;
    std::vector<std::string> m_refusedPictures;
    std::vector<std::string> m_reportedPictures;
    std::shared_ptr<Velk::System::CContentPixelAccount> m_pixels;
    std::vector<std::pair<std::shared_ptr<Velk::System::CContentPixelAccount>,
                          std::shared_ptr<Velk::System::IContentReadContext>>>
        m_retained;
    Velk::Core::IMessageLog* m_log = nullptr;
    size_t m_limit[kKindCount];
    size_t m_used[kKindCount] = {};
    bool m_spent[kKindCount] = {};
    EKind m_firstSpent = kKindCount;
};

// Joins the load running on this thread, or starts a new one (with a fresh
// budget) when none runs, for the skin window whose authority is the
// thread's (CSkinAuthorityScope; a new one when none is). Scopes nest strictly.
class CContentLoadScope
{
public:
    CContentLoadScope();
    ~CContentLoadScope();
    CContentLoadScope(const CContentLoadScope&) = delete;
    CContentLoadScope& operator=(const CContentLoadScope&) = delete;

    CContentLoadBudget& GetBudget() { return *m_budget; }
    // True for the scope that started the load.
    bool IsOutermost() const { return m_own != nullptr; }

private:
    std::unique_ptr<CSkinAuthorityScope> m_authority;
    std::unique_ptr<CContentLoadBudget> m_own;
    CContentLoadBudget* m_budget;
    std::unique_ptr<Velk::System::CContentReadContextScope> m_context;
};

// While it lives, the pixels of a load go to a new share of parent (of the
// load's account when null): what one sub-skin decodes, given back when it
// goes.
class CPixelShareScope
{
public:
    CPixelShareScope(CContentLoadBudget& budget, const std::shared_ptr<Velk::System::CContentPixelAccount>& parent);
    ~CPixelShareScope();
    CPixelShareScope(const CPixelShareScope&) = delete;
    CPixelShareScope& operator=(const CPixelShareScope&) = delete;

    const std::shared_ptr<Velk::System::CContentPixelAccount>& GetShare() const { return m_share; }

private:
    CContentLoadBudget& m_budget;
    std::shared_ptr<Velk::System::CContentPixelAccount> m_previous;
    std::shared_ptr<Velk::System::CContentPixelAccount> m_share;
};

} // namespace Velk::AppEngine
