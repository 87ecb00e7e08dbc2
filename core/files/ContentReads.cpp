#include "core/files/ContentReads.h"

#include "core/files/ConfinedFiles.h"

#include <cerrno>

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

bool ChargeContentPixels(const std::string& path, uint64_t width, uint64_t height)
{
    IContentReadContext* context = t_context;
    return !context || context->ChargeDecodedPixels(path, width, height);
}

} // namespace Velk::System
