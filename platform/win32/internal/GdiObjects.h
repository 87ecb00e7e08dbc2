#pragma once

// The stand-in's GDI objects behind their handles.
#include "platform/win32/WinGdi.h"
#include "platform/win32/internal/HandleTable.h"

#include <pixman.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

typedef struct _cairo_font_face cairo_font_face_t;
typedef struct _cairo_scaled_font cairo_scaled_font_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo cairo_t;

namespace Velk::Platform::Detail {

// Pixel memory of a bitmap: zero-filled, freed with the bitmap.
struct CFreeDeleter
{
    void operator()(uint8_t* p) const { std::free(p); }
};

class CBitmapObject : public CObject
{
public:
    static constexpr EObjectKind kKind = EObjectKind::Bitmap;
    CBitmapObject() : CObject(kKind) {}

    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int stride = 0;          // bytes per row, a multiple of 4
    bool topDown = true;     // row 0 of the memory is the top row
    bool isDIB = false;      // DIB section (GetObject reports bmBits) or device-dependent
    DWORD compression = BI_RGB;
    DWORD masks[3] = {0, 0, 0}; // red, green, blue for BI_BITFIELDS
    std::vector<RGBQUAD> palette;
    std::unique_ptr<uint8_t[], CFreeDeleter> bits;
    HDC selectedInto = nullptr;

    // Memory of the row that shows at y (0 = top).
    uint8_t* Row(int y) const { return bits.get() + size_t(topDown ? y : height - 1 - y) * size_t(stride); }
    // 0xAARRGGBB; depths without alpha read alpha 0, as a blit of them does.
    uint32_t ReadPixel(int x, int y) const;
    // From 0xAARRGGBB; palettes take the nearest entry, 1 bit follows the
    // palette (or white for any colour but black without one).
    void WritePixel(int x, int y, uint32_t argb);
};

// Allocates a bitmap's memory; false when the size is refused or memory is short.
bool AllocateBitmap(CBitmapObject& bitmap, int width, int height, int bitsPerPixel);
int StrideFor(int width, int bitsPerPixel);

class CRegionObject : public CObject
{
public:
    static constexpr EObjectKind kKind = EObjectKind::Region;
    CRegionObject() : CObject(kKind) { pixman_region32_init(&region); }
    ~CRegionObject() override { pixman_region32_fini(&region); }

    pixman_region32_t region;
};

int RegionType(const pixman_region32_t& region);

class CFontFace;

class CFontObject : public CObject
{
public:
    static constexpr EObjectKind kKind = EObjectKind::Font;
    CFontObject() : CObject(kKind) {}
    ~CFontObject() override;

    LOGFONTW logFont{};
    const CFontFace* face = nullptr;        // resolved on first use, shared by fonts
    double emSize = 0.0;                    // pixels
    cairo_scaled_font_t* scaled = nullptr; // for measuring, made on first use
};

// The face behind a font, resolved and measured once.
const CFontFace& ResolveFontFace(CFontObject& font);
cairo_font_face_t* GetCairoFace(const CFontFace& face);
// Ascent and descent of the face per pixel of em size.
double GetAscentRatio(const CFontFace& face);
double GetDescentRatio(const CFontFace& face);
// Resolves a font handle; the stock font when the handle names none.
CFontObject* FindFontOrDefault(HFONT font);
// The font at its em size, for measuring and drawing.
cairo_scaled_font_t* GetScaledFont(CFontObject& font);

// A cairo surface over what a DC draws on (see CairoWin32.h); an error
// surface when the DC has no pixels.
cairo_surface_t* CreateSurfaceForDC(HDC dc);
// A cairo context over what a DC draws on, clipped as the DC's drawing is
// (device coordinates); null when the DC has no pixels.
cairo_t* CreateClippedContextForDC(HDC dc);

class CBrushObject : public CObject
{
public:
    static constexpr EObjectKind kKind = EObjectKind::Brush;
    CBrushObject() : CObject(kKind) {}

    UINT style = BS_SOLID;
    COLORREF color = 0;
};

class CPenObject : public CObject
{
public:
    static constexpr EObjectKind kKind = EObjectKind::Pen;
    CPenObject() : CObject(kKind) {}

    COLORREF color = 0;
    bool null = false;
};

struct CDCState
{
    HBITMAP bitmap = nullptr;
    HFONT font = nullptr;
    HBRUSH brush = nullptr;
    HPEN pen = nullptr;
    std::optional<std::shared_ptr<pixman_region32_t>> clip; // device coordinates
    POINT viewport{0, 0};
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
};

// What drawing on a DC reaches: a bitmap seen through an offset, with an
// optional system clip (the visible part of a window).
struct CDCTarget
{
    CBitmapObject* bitmap = nullptr;
    HBITMAP handle = nullptr;
    int offsetX = 0; // device (0, 0) lies at bitmap pixel (offsetX, offsetY)
    int offsetY = 0;
    int width = 0; // device extent
    int height = 0;
    const pixman_region32_t* systemClip = nullptr; // device coordinates, or none
};

class CDCObject;

// Window DCs get their target from the window code.
using DCTargetProvider = bool (*)(const CDCObject& dc, CDCTarget& target);

class CDCObject : public CObject
{
public:
    static constexpr EObjectKind kKind = EObjectKind::DC;
    CDCObject() : CObject(kKind) {}

    enum class EType { Memory, Screen, Window };
    EType type = EType::Memory;
    HWND window = nullptr; // Screen: the desktop window
    CDCState state;
    std::vector<CDCState> saved;
    DCTargetProvider targetProvider = nullptr;
    // Window DCs: the part of the client area a paint may touch (from
    // BeginPaint), the visible region last computed for the target, whether
    // it is the window's own DC (CS_OWNDC) and whether it covers the whole
    // window rather than its client area (GetWindowDC).
    std::shared_ptr<pixman_region32_t> paintClip;
    mutable std::shared_ptr<pixman_region32_t> visibleClip;
    bool ownDC = false;
    bool wholeWindow = false;

    bool GetTarget(CDCTarget& target) const;
    // The clip in device coordinates (system ∩ application ∩ extent); false
    // when nothing can be drawn.
    void GetEffectiveClip(const CDCTarget& target, pixman_region32_t& clip) const;
};

std::shared_ptr<pixman_region32_t> NewRegionCopy(const pixman_region32_t& source);

} // namespace Velk::Platform::Detail
