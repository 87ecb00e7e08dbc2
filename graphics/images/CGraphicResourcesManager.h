#pragma once

#include "core/containers/CCharString.h"
#include "core/ownership/OwnedPtr.h"
#include "core/ownership/RefCountItem.h"
#include "core/system/CCriticalSection.h"
#include "core/utilities/CCharStringHash.h"
#include "graphics/images/IGraphicResourcesManager.h"

#include <boost/unordered_map.hpp>

#include <string>

namespace Velk::Graphics {

class CFontManager;
class IBitmap;
class IConstSVGImage;

// A path and a scale: equal when the scales compare equal as doubles and the
// paths are equal byte for byte.
struct ResourceKey
{
    Velk::Core::CCharString path;
    double scale = 1.0;

    bool operator==(const ResourceKey& other) const { return scale == other.scale && path == other.path; }
};

// FNV-1a of the scale's eight bytes (-0.0 as 0.0) and of the path, combined.
uint32_t HashResourceKey(const ResourceKey& key);
// width x height x bits per pixel / 8; 0 without a bitmap.
uint64_t GetBitmapByteSize(const IBitmap* bitmap);
// A bitmap picture drawn at twice its density lies beside it as
// "name@2x.ext"; its path when it is a regular file (not a link) and
// `scale` (pixels wanted per picture pixel) is above 1, else "".
std::string DensePicturePath(const char* path, double scale);
constexpr double kDensePictureScale = 2.0;

using SVGItem = Velk::Core::RefCountItem<IConstSVGImage&, Velk::Core::OwnedPtr<IConstSVGImage>>;

// The cache itself: bitmaps by (path, scale) in two maps, SVG images by path,
// the bytes held and a byte limit, under one re-entrant lock. Subclasses
// load what is missing.
class CGraphicResourcesManagerBase : public IGraphicResourcesManager
{
public:
    CGraphicResourcesManagerBase();
    CGraphicResourcesManagerBase(const CGraphicResourcesManagerBase&) = delete;
    CGraphicResourcesManagerBase& operator=(const CGraphicResourcesManagerBase&) = delete;
    ~CGraphicResourcesManagerBase() override;

    void Lock() override { m_lock.Lock(); }
    void Unlock() override { m_lock.Unlock(); }

    ISharedBitmap* GetBitmapCopy(const char* path, double scale) override;
    ISharedBitmap* GetAlphaMask(const char* path, double scale) override;
    ISharedBitmap* GetImage(const char* path, double scale, bool* hasAlpha = nullptr) override;
    ISharedBitmap* GetMaskedImage(const char* path, const char* maskPath, double scale,
                                  bool* hasAlpha = nullptr) override;
    ISharedImageResource* CreateBitmapCopyResource(const char* path, double scale) override;
    ISharedImageResource* CreateAlphaMaskResource(const char* path, double scale) override;
    ISharedImageResource* CreateImageResource(const char* path, double scale) override;
    ISharedImageResource* CreateMaskedImageResource(const char* path, const char* maskPath, double scale) override;
    ISharedBitmap* GetScaledBitmap(const char* path, double scale, bool fromCopies) override;
    void Purge(bool all) override;
    void Trim() override;
    void SetMemoryLimit(uint64_t bytes) override;

    // The shared SVG image of a file: one reference (the caller's) on its
    // item, or null. Failures are not cached.
    SVGItem* GetSVGImage(const char* path);

    // Entries of the two bitmap maps and of the SVG map, and the bytes held.
    size_t GetEntryCount();
    uint64_t GetByteTotal();

protected:
    struct CEntry
    {
        ISharedBitmap* bitmap = nullptr;
        bool hasAlpha = false;
    };
    struct CKeyHash
    {
        size_t operator()(const ResourceKey& key) const { return HashResourceKey(key); }
    };
    using BitmapMap = boost::unordered_map<ResourceKey, CEntry, CKeyHash>;

    // Loaders for the entries that are missing; each result belongs to the caller.
    virtual ISharedBitmap* LoadBitmapCopy(const ResourceKey& key) = 0;
    virtual ISharedBitmap* LoadAlphaMask(const ResourceKey& key) = 0;
    virtual ISharedBitmap* LoadImage(const ResourceKey& key, bool& hasAlpha) = 0;
    virtual ISharedBitmap* LoadMaskedImage(const char* path, const char* maskPath, double scale, bool* maskMissing,
                                           bool* hasAlpha) = 0;
    virtual IConstSVGImage* LoadSVGImage(const char* path) = 0;
    virtual ISharedBitmap* FindScaledBitmap(const char* path, double scale, bool fromCopies) = 0;

    BitmapMap& MapOf(bool copies) { return copies ? m_copies : m_images; }
    uint64_t& TotalOf(bool copies) { return copies ? m_copiesBytes : m_imagesBytes; }
    // Stores a new reference of the bitmap (or null) under the key when it is
    // not there yet, counting its bytes.
    void Insert(bool copies, const ResourceKey& key, ISharedBitmap* bitmap, bool hasAlpha);

private:
    using CopyGetter = ISharedBitmap* (CGraphicResourcesManagerBase::*)(const char*, double);

    template <class TLoader>
    ISharedBitmap* Lookup(bool copies, const ResourceKey& key, bool* hasAlpha, TLoader load);
    // A resource on a copy (bitmap copy or alpha mask) at the scales of
    // copies; hitTest is the SVG resource's EHitTest for a large SVG.
    ISharedImageResource* CreateCopyResource(const char* path, double scale, CopyGetter get, int hitTest);
    void PurgeMap(BitmapMap& map, uint64_t& total, bool all);
    void PurgeSVGs(bool all);

    BitmapMap m_copies;
    BitmapMap m_images;
    boost::unordered_map<Velk::Core::CCharString, SVGItem*, Velk::CoreUtilities::CCharStringHash> m_svgs;
    uint64_t m_imagesBytes = 0;
    uint64_t m_copiesBytes = 0;
    uint64_t m_limit = 0;
    // Lock order: a proxy's lock before the lock of the cache it wraps (its
    // loaders call the shared cache with their own lock held); nothing takes
    // them the other way round.
    Velk::System::CCriticalSection m_lock {Velk::System::ELockKind::Graphics};
};

// The process-wide cache: loads the files.
class CGraphicResourcesManager : public CGraphicResourcesManagerBase
{
public:
    ~CGraphicResourcesManager() override;
    static CFontManager* GetFontManager();

protected:
    ISharedBitmap* LoadBitmapCopy(const ResourceKey& key) override;
    ISharedBitmap* LoadAlphaMask(const ResourceKey& key) override;
    ISharedBitmap* LoadImage(const ResourceKey& key, bool& hasAlpha) override;
    ISharedBitmap* LoadMaskedImage(const char* path, const char* maskPath, double scale, bool* maskMissing,
                                   bool* hasAlpha) override;
    IConstSVGImage* LoadSVGImage(const char* path) override;
    ISharedBitmap* FindScaledBitmap(const char* path, double scale, bool fromCopies) override;
};

// A skin's view of a shared cache: its own references, all given back when
// the skin goes.
class CGraphicResourcesManagerProxy : public CGraphicResourcesManagerBase
{
public:
    explicit CGraphicResourcesManagerProxy(IGraphicResourcesManager* wrapped);
    ~CGraphicResourcesManagerProxy() override;

    void Purge(bool all) override;
    void Trim() override;

protected:
    ISharedBitmap* LoadBitmapCopy(const ResourceKey& key) override;
    ISharedBitmap* LoadAlphaMask(const ResourceKey& key) override;
    ISharedBitmap* LoadImage(const ResourceKey& key, bool& hasAlpha) override;
    ISharedBitmap* LoadMaskedImage(const char* path, const char* maskPath, double scale, bool* maskMissing,
                                   bool* hasAlpha) override;
    IConstSVGImage* LoadSVGImage(const char* path) override;
    ISharedBitmap* FindScaledBitmap(const char* path, double scale, bool fromCopies) override;

private:
    IGraphicResourcesManager* m_wrapped;
};

} // namespace Velk::Graphics
