#include "core/files/ContentReads.h"

#include "core/files/ConfinedFiles.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include <fcntl.h>

namespace Velk::System {

namespace {
thread_local IContentReadContext* t_context = nullptr;
}

IContentReadContext* GetContentReadContext()
{
    return t_context;
}

CContentReadContextScope::CContentReadContextScope(IContentReadContext* context)
    : m_previous(t_context)
{
    t_context = context;
}

CContentReadContextScope::~CContentReadContextScope()
{
    t_context = m_previous;
}

int OpenContentFile(const std::string& path)
{
    if (!IsAcceptablePathText(path)) {
        errno = ENOENT;
        return -1;
    }
    if (IContentReadContext* context = t_context; context && context->ConfinesReads())
        return OpenConfinedFile(path, std::string(), context->GetReadableFolders(), O_RDONLY);
    return OpenRegularFile(path, O_RDONLY);
}

bool ChargeContentPixels(const std::string& path, uint64_t width, uint64_t height, bool logRefusal)
{
    IContentReadContext* context = t_context;
    return !context || context->ChargeDecodedPixels(path, width, height, logRefusal);
}

bool HoldContentPixels(const std::string& path, uint64_t width, uint64_t height,
                       std::shared_ptr<CContentPixelAccount>& held, bool logRefusal)
{
    held.reset();
    IContentReadContext* context = t_context;
    std::shared_ptr<CContentPixelAccount> account = context ? context->GetPixelAccount() : nullptr;
    if (!account)
        return ChargeContentPixels(path, width, height, logRefusal);
    auto share = std::make_shared<CContentPixelAccount>(std::move(account));
    if (!share->Charge(width, height)) {
        if (logRefusal)
            share->TellRefusal(share->DescribeRefusal(path, width, height));
        return false;
    }
    held = std::move(share);
    return true;
}

void ReportContentPicture(const std::string& path, const std::string& text)
{
    if (IContentReadContext* context = t_context)
        context->ReportPicture(path, text);
}

std::shared_ptr<CContentPixelAccount> GetContentPixelAccount()
{
    IContentReadContext* context = t_context;
    return context ? context->GetPixelAccount() : nullptr;
}

std::shared_ptr<IContentReadContext> RetainContentReadContext()
{
    IContentReadContext* context = t_context;
    return context ? context->Retain() : nullptr;
}

CRetainedContentReadScope::CRetainedContentReadScope(const std::shared_ptr<IContentReadContext>& context)
    : m_scope(context ? context.get() : t_context)
{
}

CRetainedContentReads::CRetainedContentReads(std::vector<std::string> folders, uint64_t pixelLimit)
    : CRetainedContentReads(std::move(folders), std::make_shared<CContentPixelAccount>(pixelLimit))
{
}

CRetainedContentReads::CRetainedContentReads(std::vector<std::string> folders,
                                             std::shared_ptr<CContentPixelAccount> pixels)
    : m_folders(std::move(folders))
    , m_pixels(std::move(pixels))
{
}

bool CRetainedContentReads::ChargeDecodedPixels(const std::string& path, uint64_t width, uint64_t height,
                                                bool logRefusal)
{
    if (m_pixels->Charge(width, height))
        return true;
    if (logRefusal)
        m_pixels->TellRefusal(m_pixels->DescribeRefusal(path, width, height));
    return false;
}

// CContentPixelAccount

CContentPixelAccount::CContentPixelAccount(uint64_t limit, double drawSeconds)
    : m_limit(limit)
    , m_drawLimit(drawSeconds)
{
}

CContentPixelAccount::CContentPixelAccount(std::shared_ptr<CContentPixelAccount> parent)
    : m_parent(std::move(parent))
    , m_limit(0)
    , m_drawLimit(0.0)
{
}

CContentPixelAccount::~CContentPixelAccount()
{
    const uint64_t used = m_used.load();
    for (CContentPixelAccount* above = m_parent.get(); above && used; above = above->m_parent.get())
        above->m_used.fetch_sub(used);
}

bool CContentPixelAccount::Charge(uint64_t width, uint64_t height)
{
    CContentPixelAccount& root = Root();
    uint64_t used = root.m_used.load();
    uint64_t pixels = 0;
    do {
        const uint64_t remaining = used < root.m_limit ? root.m_limit - used : 0;
        if (height != 0 && width > remaining / height)
            return false;
        pixels = width * height;
    } while (!root.m_used.compare_exchange_weak(used, used + pixels));
    for (CContentPixelAccount* account = this; account != &root; account = account->m_parent.get())
        account->m_used.fetch_add(pixels);
    return true;
}

bool CContentPixelAccount::ClaimRefusalReport()
{
    return !Root().m_told.exchange(true);
}

void CContentPixelAccount::SetRefusalSink(std::function<void(const std::string&)> sink)
{
    CContentPixelAccount& root = Root();
    const std::lock_guard lock(root.m_sinkLock);
    root.m_sink = std::move(sink);
}

bool CContentPixelAccount::TellRefusal(const std::string& text)
{
    CContentPixelAccount& root = Root();
    const std::lock_guard lock(root.m_sinkLock);
    if (!root.m_sink)
        return false;
    if (ClaimRefusalReport())
        root.m_sink(text);
    return true;
}

bool CContentPixelAccount::TellOnce(unsigned topic, const std::string& text)
{
    CContentPixelAccount& root = Root();
    const std::lock_guard lock(root.m_sinkLock);
    if (!root.m_sink)
        return false;
    if (!(root.m_toldTopics.fetch_or(topic) & topic))
        root.m_sink(text);
    return true;
}

double CContentPixelAccount::GetDrawSecondsLeft() const
{
    const CContentPixelAccount& root = Root();
    return std::max(0.0, root.m_drawLimit - root.m_drawSpent.load());
}

void CContentPixelAccount::SpendDrawSeconds(double seconds)
{
    std::atomic<double>& spent = Root().m_drawSpent;
    double was = spent.load();
    while (seconds > 0.0 && !spent.compare_exchange_weak(was, was + seconds)) {
    }
}

std::string CContentPixelAccount::DescribeRefusal(const std::string& path, uint64_t width, uint64_t height) const
{
    return "'" + PrintablePath(path) + "': a picture of " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels is left out, more than " + std::to_string(GetLimit()) +
           " pixels of pictures decoded for one skin.";
}

} // namespace Velk::System
