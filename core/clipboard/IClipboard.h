#pragma once

#include "core/clipboard/IConstBuffer.h"
#include "core/containers/IConstValueIterator.h"

#include <cstdint>

namespace Velk::System {

// A clipboard of named formats holding raw bytes.
class IClipboard
{
public:
    virtual bool Clear() = 0;
    // Adds a copy of the bytes under the format; does not empty the
    // clipboard first.
    virtual bool SetData(const void* bytes, int64_t size, const char* formatName) = 0;
    virtual bool IsFormatAvailable(const char* formatName) = 0;
    virtual uint32_t GetSequenceNumber() = 0;
    // New buffer (the caller's) or null.
    virtual Velk::Core::IConstBuffer* GetData(const char* formatName) = 0;
    // New iterator over the format names (the caller's) or null.
    virtual Velk::Containers::IConstValueIterator<const char*>* GetFormats() = 0;
    virtual ~IClipboard() = default;

    // Names some callers use for the same operations.
    bool Empty() { return Clear(); }
    bool HasFormat(const char* formatName) { return IsFormatAvailable(formatName); }
    Velk::Containers::IConstValueIterator<const char*>* BuildFormatsIterator() { return GetFormats(); }
};

// The one process-wide system clipboard, created on first use.
IClipboard& GetSystemClipboard();

} // namespace Velk::System
