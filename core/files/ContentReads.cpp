#include "core/files/ContentReads.h"

#include "core/files/ConfinedFiles.h"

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
    if (IContentReadContext* context = t_context)
        return OpenConfinedFile(path, std::string(), context->GetReadableFolders(), O_RDONLY);
    return OpenRegularFile(path, O_RDONLY);
}

bool ChargeContentPixels(const std::string& path, uint64_t width, uint64_t height, bool logRefusal)
{
    IContentReadContext* context = t_context;
    return !context || context->ChargeDecodedPixels(path, width, height, logRefusal);
}

void ReportContentPicture(const std::string& path, const std::string& text)
{
    if (IContentReadContext* context = t_context)
        context->ReportPicture(path, text);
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
    : m_folders(std::move(folders))
    , m_limit(pixelLimit)
{
}

bool CRetainedContentReads::ChargeDecodedPixels(const std::string&, uint64_t width, uint64_t height, bool)
{
    uint64_t used = m_used.load();
    do {
        const uint64_t remaining = m_limit - used;
        if (height != 0 && width > remaining / height)
            return false;
    } while (!m_used.compare_exchange_weak(used, used + width * height));
    return true;
}

} // namespace Velk::System
