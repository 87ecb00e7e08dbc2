#include "graphics/images/CGraphicResourcesManager.h"

#include "core/files/ContentReads.h"
#include "graphics/bitmaps/BitmapOperations.h"
#include "graphics/bitmaps/CBitmap.h"
#include "graphics/fonts/CFontManager.h"
#include "graphics/images/CSharedBitmapProxy.h"
#include "graphics/images/CSharedImageResources.h"
#include "graphics/images/ImageFiles.h"
#include "graphics/images/SVGImages.h"

#include <cctype>
#include <cmath>
#include <string>
#include <cstring>
#include <memory>
#include <vector>

#include <sys/stat.h>

namespace Velk::Graphics {

namespace {

using Velk::Core::CScopedLock;

constexpr uint32_t kFnvBasis = 2166136261u;
constexpr uint32_t kFnvPrime = 16777619u;

uint32_t Fnv(const unsigned char* bytes, size_t count, uint32_t hash = kFnvBasis)
{
    for (size_t i = 0; i < count; ++i) {
        hash ^= bytes[i];
        hash *= kFnvPrime;
    }
    return hash;
}

bool IsEmpty(const char* text)
{
    return !text || !*text;
}

bool IsSVGPath(const char* path)
{
    const char* dot = std::strrchr(path, '.');
    if (!dot)
        return false;
    std::string ext = dot;
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".svg";
}

// A scaled copy counts against the pixels of the load running as a decoded
// picture does.
ISharedBitmap* ChargedScale(const char* path, const ISharedBitmap& bitmap, double scale)
{
    const Velk::Core::C2DSize size = bitmap.GetSize();
    return ChargeScaledPixels(path, size.width, size.height, scale) ? ScaleBitmap(bitmap, scale) : nullptr;
}

ISharedBitmap* CloneOf(const ISharedBitmap* bitmap)
{
    return bitmap ? bitmap->Clone() : nullptr;
}

// Loading scale and draw scale of copies: SVG files above scale 1 are
// rasterised at that scale and drawn 1:1, everything else is loaded at 1.
// Joins an image's path and its mask's into the key of the masked image.
constexpr const char* kMaskJoint = "<+>";

void ChooseScales(const char* path, double scale, double& loadScale, double& drawScale)
{
    if (IsSVGPath(path) && scale > 1) {
        loadScale = scale;
        drawScale = 1.0;
    } else {
        loadScale = 1.0;
        drawScale = scale;
    }
}

} // namespace

uint32_t HashResourceKey(const ResourceKey& key)
{
    double scale = key.scale == 0.0 ? 0.0 : key.scale; // -0.0 hashes as 0.0
    unsigned char bytes[8];
    std::memcpy(bytes, &scale, 8);
    const uint32_t v = Fnv(bytes, 8);
    const char* path = key.path.GetString();
    const uint32_t h = Fnv(reinterpret_cast<const unsigned char*>(path), std::strlen(path));
    return h ^ (v + 0x9E3779B9u + (h << 6) + (h >> 2));
}

uint64_t GetBitmapByteSize(const IBitmap* bitmap)
{
    if (!bitmap)
        return 0;
    const Velk::Core::C2DSize size = bitmap->GetSize();
    return uint64_t(size.width) * uint64_t(size.height) * uint64_t(bitmap->GetBitsPerPixel()) / 8;
}

std::string DensePicturePath(const char* path, double scale)
{
    if (scale <= 1.0 || IsEmpty(path) || IsSVGPath(path))
        return std::string();
    const char* slash = std::strrchr(path, '/');
    const char* dot = std::strrchr(path, '.');
    if (!dot || (slash && dot < slash) || dot == path || (slash && dot == slash + 1))
        return std::string();
    std::string dense(path, size_t(dot - path));
    dense += "@2x";
    dense += dot;
    // A link of that name is not taken: the denser picture lies beside the
    // picture itself.
    struct stat info {};
    return ::lstat(dense.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? dense : std::string();
}

// CGraphicResourcesManagerBase

CGraphicResourcesManagerBase::CGraphicResourcesManagerBase()
    : m_copies(11)
    , m_images(11)
    , m_svgs(11)
{
    m_copies.max_load_factor(1.0f);
    m_images.max_load_factor(1.0f);
    m_svgs.max_load_factor(1.0f);
}

CGraphicResourcesManagerBase::~CGraphicResourcesManagerBase()
{
    PurgeMap(m_copies, m_copiesBytes, true);
    PurgeMap(m_images, m_imagesBytes, true);
    PurgeSVGs(true);
}

void CGraphicResourcesManagerBase::Insert(bool copies, const ResourceKey& key, ISharedBitmap* bitmap, bool hasAlpha)
{
    CEntry entry{CloneOf(bitmap), hasAlpha};
    if (MapOf(copies).emplace(key, entry).second)
        TotalOf(copies) += GetBitmapByteSize(bitmap);
    else
        delete entry.bitmap;
}

template <class TLoader>
ISharedBitmap* CGraphicResourcesManagerBase::Lookup(bool copies, const ResourceKey& key, bool* hasAlpha,
                                                    TLoader load)
{
    BitmapMap& map = MapOf(copies);
    auto it = map.find(key);
    if (it != map.end()) {
        if (hasAlpha)
            *hasAlpha = it->second.hasAlpha;
        return CloneOf(it->second.bitmap);
    }
    bool alpha = false;
    ISharedBitmap* loaded = load(alpha);
    // Failures are cached too: later requests fail at once until a full purge.
    Insert(copies, key, loaded, alpha);
    if (hasAlpha)
        *hasAlpha = alpha;
    return loaded;
}

ISharedBitmap* CGraphicResourcesManagerBase::GetBitmapCopy(const char* path, double scale)
{
    CScopedLock lock(m_lock);
    if (IsEmpty(path))
        return nullptr;
    const ResourceKey key{path, scale};
    return Lookup(true, key, nullptr, [&](bool&) { return LoadBitmapCopy(key); });
}

ISharedBitmap* CGraphicResourcesManagerBase::GetAlphaMask(const char* path, double scale)
{
    CScopedLock lock(m_lock);
    if (IsEmpty(path))
        return nullptr;
    Velk::Core::CCharString alphaPath(path);
    alphaPath.Append(":alpha");
    return Lookup(true, ResourceKey{alphaPath, scale}, nullptr,
                  [&](bool&) { return LoadAlphaMask(ResourceKey{path, scale}); });
}

ISharedBitmap* CGraphicResourcesManagerBase::GetImage(const char* path, double scale, bool* hasAlpha)
{
    CScopedLock lock(m_lock);
    if (IsEmpty(path)) {
        if (hasAlpha)
            *hasAlpha = false;
        return nullptr;
    }
    const ResourceKey key{path, scale};
    return Lookup(false, key, hasAlpha, [&](bool& alpha) { return LoadImage(key, alpha); });
}

ISharedBitmap* CGraphicResourcesManagerBase::GetMaskedImage(const char* path, const char* maskPath, double scale,
                                                            bool* hasAlpha)
{
    CScopedLock lock(m_lock);
    if (IsEmpty(maskPath))
        return GetImage(path, scale, hasAlpha);
    if (IsEmpty(path)) {
        if (hasAlpha)
            *hasAlpha = false;
        return nullptr;
    }
    Velk::Core::CCharString combined(path);
    combined.Append(kMaskJoint);
    combined.Append(maskPath);
    const ResourceKey key{combined, scale};
    auto it = m_images.find(key);
    if (it != m_images.end()) {
        if (hasAlpha)
            *hasAlpha = it->second.hasAlpha;
        return CloneOf(it->second.bitmap);
    }
    bool maskMissing = false, alpha = false;
    ISharedBitmap* loaded = LoadMaskedImage(path, maskPath, scale, &maskMissing, &alpha);
    if (hasAlpha)
        *hasAlpha = alpha;
    if (!maskMissing)
        Insert(false, key, loaded, alpha);
    return loaded;
}

ISharedBitmap* CGraphicResourcesManagerBase::GetScaledBitmap(const char* path, double scale, bool fromCopies)
{
    CScopedLock lock(m_lock);
    return FindScaledBitmap(path, scale, fromCopies);
}

SVGItem* CGraphicResourcesManagerBase::GetSVGImage(const char* path)
{
    CScopedLock lock(m_lock);
    if (IsEmpty(path))
        return nullptr;
    auto it = m_svgs.find(Velk::Core::CCharString(path));
    if (it != m_svgs.end()) {
        it->second->AddRef();
        return it->second;
    }
    IConstSVGImage* image = LoadSVGImage(path);
    if (!image)
        return nullptr;
    auto* item = new SVGItem(image);
    if (m_svgs.emplace(Velk::Core::CCharString(path), item).second)
        item->AddRef(); // the map's reference
    return item;
}

ISharedImageResource* CGraphicResourcesManagerBase::CreateCopyResource(const char* path, double scale,
                                                                      CopyGetter get, int hitTest)
{
    CScopedLock lock(m_lock);
    if (IsEmpty(path))
        return nullptr;
    double loadScale, drawScale;
    ChooseScales(path, scale, loadScale, drawScale);
    // An SVG picture too large to rasterise whole for a copy, or too dear to
    // draw for one, answers from the raster its paints are drawn into (the
    // window's budgets draw it), read where it is hit.
    if (IsSVGPath(path)) {
        SVGItem* item = GetSVGImage(path);
        if (!item)
            return nullptr;
        ReportSVGDrawBudget(path, item->GetItem(), loadScale);
        const double width = std::round(item->GetItem().GetWidth() * loadScale);
        const double height = std::round(item->GetItem().GetHeight() * loadScale);
        if (width * height > double(kMaxSVGRasterPixels) || IsDearSVG(item->GetItem(), loadScale))
            return new CSharedSVGResource(item, scale, this, path, CSharedSVGResource::EHitTest(hitTest));
        item->Release();
    }
    ISharedBitmap* bitmap = (this->*get)(path, loadScale);
    return bitmap ? new CSharedBitmapResource(bitmap, loadScale, drawScale, false, true, this, path) : nullptr;
}

ISharedImageResource* CGraphicResourcesManagerBase::CreateBitmapCopyResource(const char* path, double scale)
{
    return CreateCopyResource(path, scale, &CGraphicResourcesManagerBase::GetBitmapCopy,
                              CSharedSVGResource::kHitBrightness);
}

ISharedImageResource* CGraphicResourcesManagerBase::CreateAlphaMaskResource(const char* path, double scale)
{
    return CreateCopyResource(path, scale, &CGraphicResourcesManagerBase::GetAlphaMask, CSharedSVGResource::kHitAlpha);
}

ISharedImageResource* CGraphicResourcesManagerBase::CreateImageResource(const char* path, double scale)
{
    CScopedLock lock(m_lock);
    if (IsEmpty(path))
        return nullptr;
    if (IsSVGPath(path)) {
        SVGItem* item = GetSVGImage(path);
        if (!item)
            return nullptr;
        // A load hears once per picture that the picture shows a gradient
        // in one colour.
        if (Velk::System::GetContentReadContext() && CountReplacedPaints(item->GetItem(), scale) > 0)
            Velk::System::ReportContentPicture(path, "a gradient too far from its shape to be drawn at this size is "
                                                     "drawn in its last colour.");
        ReportSVGDrawBudget(path, item->GetItem(), scale);
        return new CSharedSVGResource(item, scale, this, path);
    }
    bool hasAlpha = false;
    ISharedBitmap* bitmap = GetImage(path, 1.0, &hasAlpha);
    return bitmap ? new CSharedBitmapResource(bitmap, 1.0, scale, hasAlpha, false, this, path) : nullptr;
}

ISharedImageResource* CGraphicResourcesManagerBase::CreateMaskedImageResource(const char* path, const char* maskPath,
                                                                             double scale)
{
    CScopedLock lock(m_lock);
    if (IsEmpty(maskPath))
        return CreateImageResource(path, scale);
    if (IsEmpty(path))
        return nullptr;
    double loadScale, drawScale;
    ChooseScales(path, scale, loadScale, drawScale);
    bool hasAlpha = false;
    ISharedBitmap* bitmap = GetMaskedImage(path, maskPath, loadScale, &hasAlpha);
    Velk::Core::CCharString combined(path);
    combined.Append(kMaskJoint);
    combined.Append(maskPath);
    return bitmap ? new CSharedBitmapResource(bitmap, loadScale, drawScale, hasAlpha, false, this, combined)
                  : nullptr;
}

void CGraphicResourcesManagerBase::PurgeMap(BitmapMap& map, uint64_t& total, bool all)
{
    if (all) {
        for (auto& entry : map)
            delete entry.second.bitmap;
        map.clear();
        total = 0;
        return;
    }
    std::vector<ResourceKey> unused;
    for (const auto& entry : map)
        if (entry.second.bitmap && entry.second.bitmap->GetShareCount() == 1)
            unused.push_back(entry.first);
    for (const ResourceKey& key : unused) {
        auto it = map.find(key);
        total -= GetBitmapByteSize(it->second.bitmap);
        delete it->second.bitmap;
        map.erase(it);
    }
}

void CGraphicResourcesManagerBase::PurgeSVGs(bool all)
{
    for (auto it = m_svgs.begin(); it != m_svgs.end();) {
        if (all || it->second->GetRefCount() == 1) {
            it->second->Release();
            it = m_svgs.erase(it);
        } else {
            ++it;
        }
    }
}

void CGraphicResourcesManagerBase::Purge(bool all)
{
    CScopedLock lock(m_lock);
    PurgeMap(m_images, m_imagesBytes, all);
    PurgeMap(m_copies, m_copiesBytes, all);
    PurgeSVGs(all);
}

void CGraphicResourcesManagerBase::Trim()
{
    CScopedLock lock(m_lock);
    if (m_imagesBytes + m_copiesBytes > m_limit)
        CGraphicResourcesManagerBase::Purge(false);
}

void CGraphicResourcesManagerBase::SetMemoryLimit(uint64_t bytes)
{
    CScopedLock lock(m_lock);
    m_limit = bytes;
}

size_t CGraphicResourcesManagerBase::GetEntryCount()
{
    CScopedLock lock(m_lock);
    return m_copies.size() + m_images.size() + m_svgs.size();
}

uint64_t CGraphicResourcesManagerBase::GetByteTotal()
{
    CScopedLock lock(m_lock);
    return m_copiesBytes + m_imagesBytes;
}

// CGraphicResourcesManager

CGraphicResourcesManager::~CGraphicResourcesManager() = default;

CFontManager* CGraphicResourcesManager::GetFontManager()
{
    return CFontManager::GetInstance();
}

ISharedBitmap* CGraphicResourcesManager::LoadImage(const ResourceKey& key, bool& hasAlpha)
{
    const char* path = key.path.GetString();
    if (IsSVGPath(path)) {
        SVGItem* item = GetSVGImage(path);
        if (!item)
            return nullptr;
        if (!ChargeSVGRaster(path, item->GetItem(), key.scale)) {
            item->Release();
            return nullptr;
        }
        HBITMAP raster = RasterizeSVGImage(item->GetItem(), key.scale, &hasAlpha);
        item->Release();
        return raster ? new CSharedBitmap(raster) : nullptr;
    }
    if (key.scale != 1.0) {
        const std::string dense = DensePicturePath(path, key.scale);
        if (!dense.empty()) {
            std::unique_ptr<ISharedBitmap> denser(GetImage(dense.c_str(), 1.0, &hasAlpha));
            if (denser)
                return ChargedScale(path, *denser, key.scale / kDensePictureScale);
        }
        std::unique_ptr<ISharedBitmap> original(GetImage(path, 1.0, &hasAlpha));
        return original ? ChargedScale(path, *original, key.scale) : nullptr;
    }
    HBITMAP bitmap = LoadImageFile(path, &hasAlpha);
    return bitmap ? new CSharedBitmap(bitmap) : nullptr;
}

ISharedBitmap* CGraphicResourcesManager::LoadBitmapCopy(const ResourceKey& key)
{
    std::unique_ptr<ISharedBitmap> image(GetImage(key.path.GetString(), key.scale));
    if (!image)
        return nullptr;
    auto* copy = new CDIBBitmap(image->GetSize(), 32);
    DrawBitmapInto(*image, *copy);
    return copy;
}

ISharedBitmap* CGraphicResourcesManager::LoadAlphaMask(const ResourceKey& key)
{
    bool hasAlpha = false;
    std::unique_ptr<ISharedBitmap> image(GetImage(key.path.GetString(), key.scale, &hasAlpha));
    return image && hasAlpha ? MakeAlphaMask(*image) : nullptr;
}

ISharedBitmap* CGraphicResourcesManager::LoadMaskedImage(const char* path, const char* maskPath, double scale,
                                                         bool* maskMissing, bool* hasAlpha)
{
    std::unique_ptr<ISharedBitmap> image(GetImage(path, scale, hasAlpha));
    std::unique_ptr<ISharedBitmap> mask(GetImage(maskPath, scale));
    if (image && mask) {
        if (hasAlpha)
            *hasAlpha = true;
        return CombineImageAndMask(*image, *mask);
    }
    if (!mask && maskMissing)
        *maskMissing = true;
    return image.release();
}

IConstSVGImage* CGraphicResourcesManager::LoadSVGImage(const char* path)
{
    return LoadSVGFile(path);
}

ISharedBitmap* CGraphicResourcesManager::FindScaledBitmap(const char* path, double scale, bool fromCopies)
{
    if (IsEmpty(path))
        return nullptr;
    if (!fromCopies && IsSVGPath(path))
        return GetImage(path, scale);
    BitmapMap& map = MapOf(fromCopies);
    auto it = map.find(ResourceKey{path, scale});
    if (it != map.end() || scale == 1.0)
        return it != map.end() ? CloneOf(it->second.bitmap) : nullptr;
    auto original = map.find(ResourceKey{path, 1.0});
    if (original == map.end() || !original->second.bitmap)
        return nullptr;
    // A masked image is made again at the scale from its two pictures, each
    // taking its denser picture when there is one: an upscale of the
    // combination would blur the image and step the mask's edges.
    if (const char* joint = fromCopies ? nullptr : std::strstr(path, kMaskJoint)) {
        const std::string image(path, size_t(joint - path));
        return GetMaskedImage(image.c_str(), joint + std::strlen(kMaskJoint), scale);
    }
    const std::string dense = DensePicturePath(path, scale);
    std::unique_ptr<ISharedBitmap> denser(dense.empty() ? nullptr : fromCopies ? GetBitmapCopy(dense.c_str(), 1.0)
                                                                                : GetImage(dense.c_str(), 1.0));
    // Charged as every copy is: a picture drawn enlarged (image_scaling, a
    // denser screen) costs the pixels of the copy.
    ISharedBitmap* scaled = denser ? ChargedScale(path, *denser, scale / kDensePictureScale)
                                   : ChargedScale(path, *original->second.bitmap, scale);
    if (scaled)
        Insert(fromCopies, ResourceKey{path, scale}, scaled, original->second.hasAlpha);
    return scaled;
}

// CGraphicResourcesManagerProxy

CGraphicResourcesManagerProxy::CGraphicResourcesManagerProxy(IGraphicResourcesManager* wrapped)
    : m_wrapped(wrapped)
{
}

// The proxy's own lock first, then the shared cache's, as in the loaders.
CGraphicResourcesManagerProxy::~CGraphicResourcesManagerProxy()
{
    CScopedLock own(*this);
    CScopedLock shared(*m_wrapped);
    CGraphicResourcesManagerBase::Purge(true);
    m_wrapped->Purge(false);
}

void CGraphicResourcesManagerProxy::Purge(bool all)
{
    CScopedLock own(*this);
    CScopedLock shared(*m_wrapped);
    CGraphicResourcesManagerBase::Purge(all);
    m_wrapped->Purge(false);
}

void CGraphicResourcesManagerProxy::Trim()
{
    CScopedLock own(*this);
    CScopedLock shared(*m_wrapped);
    CGraphicResourcesManagerBase::Trim();
    m_wrapped->Purge(false);
}

namespace {

ISharedBitmap* Wrap(ISharedBitmap* bitmap)
{
    return bitmap ? new CSharedBitmapProxy(bitmap) : nullptr;
}

} // namespace

ISharedBitmap* CGraphicResourcesManagerProxy::LoadBitmapCopy(const ResourceKey& key)
{
    return Wrap(m_wrapped->GetBitmapCopy(key.path.GetString(), key.scale));
}

ISharedBitmap* CGraphicResourcesManagerProxy::LoadAlphaMask(const ResourceKey& key)
{
    return m_wrapped->GetAlphaMask(key.path.GetString(), key.scale);
}

ISharedBitmap* CGraphicResourcesManagerProxy::LoadImage(const ResourceKey& key, bool& hasAlpha)
{
    return Wrap(m_wrapped->GetImage(key.path.GetString(), key.scale, &hasAlpha));
}

ISharedBitmap* CGraphicResourcesManagerProxy::LoadMaskedImage(const char* path, const char* maskPath, double scale,
                                                              bool* /*maskMissing*/, bool* hasAlpha)
{
    return Wrap(m_wrapped->GetMaskedImage(path, maskPath, scale, hasAlpha));
}

IConstSVGImage* CGraphicResourcesManagerProxy::LoadSVGImage(const char* path)
{
    return LoadSVGFile(path);
}

ISharedBitmap* CGraphicResourcesManagerProxy::FindScaledBitmap(const char* path, double scale, bool fromCopies)
{
    return Wrap(m_wrapped->GetScaledBitmap(path, scale, fromCopies));
}

} // namespace Velk::Graphics
