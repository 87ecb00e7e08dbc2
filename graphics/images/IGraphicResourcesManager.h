#pragma once

#include "core/system/ILock.h"

#include <cstdint>

namespace Velk::Graphics {

class ISharedBitmap;
class ISharedImageResource;

// Images by file path and scale, loaded once and shared. Paths are UTF-8;
// every result is new and the caller's; null means failure. The lock may be
// held across several calls (it is re-entrant).
class IGraphicResourcesManager : public virtual Velk::Core::ILock
{
public:
    // A 32-bit DIB copy of the image.
    virtual ISharedBitmap* GetBitmapCopy(const char* path, double scale) = 0;
    // An 8-bit mask of the image's alpha.
    virtual ISharedBitmap* GetAlphaMask(const char* path, double scale) = 0;
    virtual ISharedBitmap* GetImage(const char* path, double scale, bool* hasAlpha = nullptr) = 0;
    virtual ISharedBitmap* GetMaskedImage(const char* path, const char* maskPath, double scale,
                                          bool* hasAlpha = nullptr) = 0;
    virtual ISharedImageResource* CreateBitmapCopyResource(const char* path, double scale) = 0;
    virtual ISharedImageResource* CreateAlphaMaskResource(const char* path, double scale) = 0;
    virtual ISharedImageResource* CreateImageResource(const char* path, double scale) = 0;
    virtual ISharedImageResource* CreateMaskedImageResource(const char* path, const char* maskPath,
                                                            double scale) = 0;
    virtual ISharedBitmap* GetScaledBitmap(const char* path, double scale, bool fromCopies) = 0;
    // all: drop everything; otherwise only what nobody else holds.
    virtual void Purge(bool all) = 0;
    // Drops what nobody else holds when the bytes held pass the limit.
    virtual void Trim() = 0;
    virtual void SetMemoryLimit(uint64_t bytes) = 0;
};

} // namespace Velk::Graphics
