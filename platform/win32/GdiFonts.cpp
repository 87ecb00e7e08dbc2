// Fonts: logical fonts resolved through fontconfig pinned to the DejaVu
// faces, so that text measures and renders the same on every machine; font
// files that the process registers join them through fontconfig's
// application font set; text metrics and GDI text output.
#include "platform/win32/CairoWin32.h"
#include "platform/win32/WinGdi.h"
#include "platform/win32/internal/GdiInternal.h"
#include "platform/win32/internal/Utf16.h"
#include "platform/runtime/PlatformLocks.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <climits>
#include <cstdlib>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

using namespace Velk::Platform::Detail;

namespace Velk::Platform::Detail {

class CFontFace
{
public:
    cairo_font_face_t* face = nullptr;
    double ascent = 0.9;
    double descent = 0.25;
};

} // namespace Velk::Platform::Detail

namespace {

constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu";
constexpr const char* kDefaultFamily = "DejaVu Sans";

constexpr const char* kConfig = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <cachedir>/var/cache/fontconfig</cachedir>
  <cachedir prefix="xdg">fontconfig</cachedir>
  <alias><family>sans-serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias><family>serif</family><prefer><family>DejaVu Serif</family></prefer></alias>
  <alias><family>monospace</family><prefer><family>DejaVu Sans Mono</family></prefer></alias>
  <match target="pattern">
    <edit name="family" mode="append_last"><string>DejaVu Sans</string></edit>
  </match>
</fontconfig>
)";

std::string LowerAscii(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// Appends the families (lower case) of every face of a set.
void AddFamilies(const FcFontSet* set, std::set<std::string>& families)
{
    for (int i = 0; i < set->nfont; ++i) {
        FcChar8* family = nullptr;
        for (int k = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, k, &family) == FcResultMatch; ++k)
            families.insert(LowerAscii(reinterpret_cast<const char*>(family)));
    }
}

// A font file the process registered, with how often.
struct CFontFileRegistration
{
    int count = 0;
    std::set<std::string> families;
};

// The process's fontconfig configuration, limited to the DejaVu faces and the
// font files registered for the process. It becomes fontconfig's current
// configuration, so that cairo's own font selection sees the same faces.
struct CFontSystem
{
    FcConfig* config = nullptr;
    std::set<std::string> families; // lower case; read and changed under the lock
    std::set<std::string> systemFamilies;
    Velk::Platform::CPlatformMutex lock;
    std::map<std::string, CFontFace*> faces;
    std::map<std::string, CFontFileRegistration> files;
    // Faces of unregistered files: fonts made from them keep drawing.
    std::vector<CFontFace*> retiredFaces;

    CFontSystem()
    {
        struct stat info;
        if (::stat(kFontFolder, &info) != 0 || !S_ISDIR(info.st_mode))
            return;
        FcInit();
        FcConfig* c = FcConfigCreate();
        if (!c)
            return;
        if (!FcConfigParseAndLoadFromMemory(c, reinterpret_cast<const FcChar8*>(kConfig), FcTrue) ||
            !FcConfigBuildFonts(c)) {
            FcConfigDestroy(c);
            return;
        }
        FcConfigSetCurrent(c); // takes its own reference
        config = c;
        FcPattern* all = FcPatternCreate();
        FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, nullptr);
        if (FcFontSet* set = FcFontList(config, all, os)) {
            AddFamilies(set, families);
            FcFontSetDestroy(set);
        }
        FcObjectSetDestroy(os);
        FcPatternDestroy(all);
        systemFamilies = families;
    }
};

CFontSystem& Fonts()
{
    static auto* system = new CFontSystem;
    return *system;
}


CFontFace* MakeFace(const std::string& family, bool bold, bool italic)
{
    CFontSystem& fonts = Fonts();
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(fonts.config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = fonts.config ? FcFontMatch(fonts.config, pattern, &result) : nullptr;
    FcPatternDestroy(pattern);
    auto* face = new CFontFace;
    if (match) {
        face->face = cairo_ft_font_face_create_for_pattern(match);
        FcPatternDestroy(match);
    } else {
        face->face = cairo_toy_font_face_create(family.c_str(), italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                                                bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    }
    // Ascent and descent from the face's design metrics, as GDI sizes cells.
    cairo_matrix_t size, identity;
    cairo_matrix_init_scale(&size, 100, 100);
    cairo_matrix_init_identity(&identity);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_scaled_font_t* scaled = cairo_scaled_font_create(face->face, &size, &identity, options);
    cairo_font_options_destroy(options);
    if (cairo_scaled_font_get_type(scaled) == CAIRO_FONT_TYPE_FT) {
        if (FT_Face ft = cairo_ft_scaled_font_lock_face(scaled)) {
            if (ft->units_per_EM > 0) {
                face->ascent = double(ft->ascender) / ft->units_per_EM;
                face->descent = -double(ft->descender) / ft->units_per_EM;
            }
            cairo_ft_scaled_font_unlock_face(scaled);
        }
    } else {
        cairo_font_extents_t e;
        cairo_scaled_font_extents(scaled, &e);
        face->ascent = e.ascent / 100;
        face->descent = e.descent / 100;
    }
    cairo_scaled_font_destroy(scaled);
    return face;
}

std::string ResolveFamily(const LOGFONTW& lf)
{
    int length = 0;
    while (length < LF_FACESIZE - 1 && lf.lfFaceName[length])
        ++length;
    const std::string family = ToUtf8(lf.lfFaceName, length);
    CFontSystem& fonts = Fonts();
    std::lock_guard guard(fonts.lock);
    if (!family.empty() && fonts.families.count(LowerAscii(family)))
        return family;
    return kDefaultFamily;
}

// The name under which a file is registered: its real path when it has one.
std::string FontFileKey(const std::string& path)
{
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

// The faces of a file and their families; 0 when it holds no font.
int QueryFontFile(const std::string& path, std::set<std::string>& families)
{
    FcFontSet* set = FcFontSetCreate();
    if (!set)
        return 0;
    const unsigned faces =
        FcFreeTypeQueryAll(reinterpret_cast<const FcChar8*>(path.c_str()), unsigned(-1), nullptr, nullptr, set);
    AddFamilies(set, families);
    FcFontSetDestroy(set);
    return faces > unsigned(INT_MAX) ? INT_MAX : int(faces);
}

// After a file was unregistered: fontconfig's application fonts and the
// known families are made again from the files still registered; cached
// faces of families that are gone are retired.
void RebuildRegisteredFonts(CFontSystem& fonts)
{
    FcConfigAppFontClear(fonts.config);
    fonts.families = fonts.systemFamilies;
    for (const auto& [path, registration] : fonts.files) {
        FcConfigAppFontAddFile(fonts.config, reinterpret_cast<const FcChar8*>(path.c_str()));
        fonts.families.insert(registration.families.begin(), registration.families.end());
    }
    for (auto it = fonts.faces.begin(); it != fonts.faces.end();) {
        if (fonts.families.count(it->first.substr(0, it->first.find('|')))) {
            ++it;
            continue;
        }
        fonts.retiredFaces.push_back(it->second);
        it = fonts.faces.erase(it);
    }
}

HFONT AddFont(const LOGFONTW& lf, bool stock)
{
    auto font = std::make_unique<CFontObject>();
    font->logFont = lf;
    font->logFont.lfFaceName[LF_FACESIZE - 1] = 0;
    if (stock)
        font->SetStock();
    return static_cast<HFONT>(AddObject(std::move(font)));
}

int Round(double v)
{
    return int(std::floor(v + 0.5));
}

} // namespace

namespace Velk::Platform::Detail {

CFontObject::~CFontObject()
{
    if (scaled)
        cairo_scaled_font_destroy(scaled);
}

const CFontFace& ResolveFontFace(CFontObject& font)
{
    if (font.face)
        return *font.face;
    const std::string family = ResolveFamily(font.logFont);
    const bool bold = font.logFont.lfWeight >= FW_SEMIBOLD;
    const bool italic = font.logFont.lfItalic != 0;
    const std::string key = LowerAscii(family) + (bold ? "|b" : "|r") + (italic ? "|i" : "|n");
    CFontSystem& fonts = Fonts();
    {
        std::lock_guard guard(fonts.lock);
        auto it = fonts.faces.find(key);
        if (it == fonts.faces.end())
            it = fonts.faces.emplace(key, MakeFace(family, bold, italic)).first;
        font.face = it->second;
    }
    const double cell = font.face->ascent + font.face->descent;
    const LONG height = font.logFont.lfHeight;
    if (height < 0)
        font.emSize = -double(height);
    else
        font.emSize = (height == 0 ? 16.0 : double(height)) / (cell > 0 ? cell : 1.0);
    return *font.face;
}

cairo_font_face_t* GetCairoFace(const CFontFace& face)
{
    return face.face;
}

double GetAscentRatio(const CFontFace& face)
{
    return face.ascent;
}

double GetDescentRatio(const CFontFace& face)
{
    return face.descent;
}

CFontObject* FindFontOrDefault(HFONT font)
{
    if (auto* f = font ? Find<CFontObject>(font) : nullptr)
        return f;
    return Find<CFontObject>(GetStockFont(SYSTEM_FONT));
}

cairo_scaled_font_t* GetScaledFont(CFontObject& font)
{
    if (font.scaled)
        return font.scaled;
    const CFontFace& face = ResolveFontFace(font);
    cairo_matrix_t size, identity;
    cairo_matrix_init_scale(&size, font.emSize, font.emSize);
    cairo_matrix_init_identity(&identity);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    font.scaled = cairo_scaled_font_create(face.face, &size, &identity, options);
    cairo_font_options_destroy(options);
    return font.scaled;
}

HFONT GetStockFont(int index)
{
    static HFONT system = nullptr;
    static HFONT gui = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        LOGFONTW lf{};
        const char16_t face[] = u"DejaVu Sans";
        std::memcpy(lf.lfFaceName, face, sizeof(face));
        lf.lfHeight = 16;
        lf.lfWeight = FW_BOLD;
        system = AddFont(lf, true);
        lf.lfHeight = -11;
        lf.lfWeight = FW_NORMAL;
        gui = AddFont(lf, true);
    });
    return index == DEFAULT_GUI_FONT ? gui : system;
}

HFONT GetGuiFontForDpi(UINT dpi)
{
    if (dpi == 0 || dpi == 96)
        return GetStockFont(DEFAULT_GUI_FONT);
    static Velk::Platform::CPlatformMutex lock;
    static std::map<UINT, HFONT> fonts;
    std::lock_guard guard(lock);
    HFONT& font = fonts[dpi];
    if (!font) {
        LOGFONTW lf{};
        GetObjectW(GetStockFont(DEFAULT_GUI_FONT), sizeof(lf), &lf);
        lf.lfHeight = MulDiv(lf.lfHeight, int(dpi), 96);
        font = AddFont(lf, true);
    }
    return font;
}

} // namespace Velk::Platform::Detail

HFONT CreateFontIndirectW(const LOGFONTW* font)
{
    if (!font) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return AddFont(*font, false);
}

HFONT CreateFontIndirectExW(const ENUMLOGFONTEXDVW* font)
{
    if (!font) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateFontIndirectW(&font->elfEnumLogfontEx.elfLogFont);
}

BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics)
{
    auto* d = Find<CDCObject>(dc);
    if (!d || !metrics)
        return FALSE;
    CFontObject* font = FindFontOrDefault(d->state.font);
    if (!font)
        return FALSE;
    const CFontFace& face = ResolveFontFace(*font);
    cairo_scaled_font_t* scaled = GetScaledFont(*font);
    std::memset(metrics, 0, sizeof(*metrics));
    metrics->tmAscent = Round(font->emSize * face.ascent);
    metrics->tmDescent = Round(font->emSize * face.descent);
    metrics->tmHeight = metrics->tmAscent + metrics->tmDescent;
    metrics->tmInternalLeading = std::max<LONG>(0, metrics->tmHeight - Round(font->emSize));
    cairo_font_extents_t fe;
    cairo_scaled_font_extents(scaled, &fe);
    cairo_text_extents_t te;
    cairo_scaled_font_text_extents(scaled, "x", &te);
    metrics->tmAveCharWidth = Round(te.x_advance);
    metrics->tmMaxCharWidth = Round(fe.max_x_advance);
    metrics->tmWeight = font->logFont.lfWeight ? font->logFont.lfWeight : FW_NORMAL;
    metrics->tmDigitizedAspectX = metrics->tmDigitizedAspectY = 96;
    metrics->tmFirstChar = 0x20;
    metrics->tmLastChar = 0xFFFC;
    metrics->tmDefaultChar = 0x1F;
    metrics->tmBreakChar = 0x20;
    metrics->tmItalic = font->logFont.lfItalic ? 1 : 0;
    metrics->tmUnderlined = font->logFont.lfUnderline ? 1 : 0;
    metrics->tmStruckOut = font->logFont.lfStrikeOut ? 1 : 0;
    metrics->tmPitchAndFamily = 0x06; // vector, TrueType
    return TRUE;
}

BOOL GetTextExtentPoint32W(HDC dc, const WCHAR* text, int length, SIZE* size)
{
    auto* d = Find<CDCObject>(dc);
    if (!d || !size || (length > 0 && !text) || length < 0)
        return FALSE;
    CFontObject* font = FindFontOrDefault(d->state.font);
    if (!font)
        return FALSE;
    TEXTMETRICW tm;
    GetTextMetricsW(dc, &tm);
    cairo_text_extents_t te{};
    if (length > 0)
        cairo_scaled_font_text_extents(GetScaledFont(*font), ToUtf8(text, length).c_str(), &te);
    size->cx = Round(te.x_advance);
    size->cy = tm.tmHeight;
    return TRUE;
}

BOOL TextOutW(HDC dc, int x, int y, const WCHAR* text, int length)
{
    auto* d = Find<CDCObject>(dc);
    if (!d || length < 0 || (length > 0 && !text))
        return FALSE;
    CFontObject* font = FindFontOrDefault(d->state.font);
    if (!font)
        return FALSE;
    cairo_t* cr = CreateClippedContextForDC(dc);
    if (!cr)
        return FALSE;
    const std::string utf8 = ToUtf8(text, length);
    const CFontFace& face = ResolveFontFace(*font);
    cairo_set_scaled_font(cr, GetScaledFont(*font));
    const double left = x + d->state.viewport.x;
    const double top = y + d->state.viewport.y;
    cairo_text_extents_t te;
    cairo_text_extents(cr, utf8.c_str(), &te);
    if (d->state.bkMode == OPAQUE) {
        const COLORREF bk = d->state.bkColor;
        cairo_set_source_rgb(cr, GetRValue(bk) / 255.0, GetGValue(bk) / 255.0, GetBValue(bk) / 255.0);
        cairo_rectangle(cr, left, top, te.x_advance, Round(font->emSize * (face.ascent + face.descent)));
        cairo_fill(cr);
    }
    const COLORREF fg = d->state.textColor;
    cairo_set_source_rgb(cr, GetRValue(fg) / 255.0, GetGValue(fg) / 255.0, GetBValue(fg) / 255.0);
    cairo_move_to(cr, left, top + Round(font->emSize * face.ascent));
    cairo_show_text(cr, utf8.c_str());
    cairo_surface_flush(cairo_get_target(cr));
    cairo_destroy(cr);
    return TRUE;
}

int AddFontResourceExW(const WCHAR* fileName, DWORD flags, void* reserved)
{
    (void)flags; // every registration here is the process's own
    if (!fileName || reserved) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::string path = FontFileKey(ToUtf8(fileName));
    // The font libraries open the file by name and would wait on a named
    // pipe for ever: only regular files are fonts.
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    CFontSystem& fonts = Fonts();
    std::lock_guard guard(fonts.lock);
    std::set<std::string> families;
    const int faces = fonts.config ? QueryFontFile(path, families) : 0;
    if (faces == 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    CFontFileRegistration& registration = fonts.files[path];
    if (registration.count == 0) {
        if (!FcConfigAppFontAddFile(fonts.config, reinterpret_cast<const FcChar8*>(path.c_str()))) {
            fonts.files.erase(path);
            SetLastError(ERROR_INVALID_DATA);
            return 0;
        }
        registration.families = families;
        fonts.families.insert(families.begin(), families.end());
    }
    ++registration.count;
    return faces;
}

BOOL RemoveFontResourceExW(const WCHAR* fileName, DWORD flags, void* reserved)
{
    (void)flags;
    if (!fileName || reserved) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string path = FontFileKey(ToUtf8(fileName));
    CFontSystem& fonts = Fonts();
    std::lock_guard guard(fonts.lock);
    auto it = fonts.files.find(path);
    if (it == fonts.files.end()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    if (--it->second.count == 0) {
        fonts.files.erase(it);
        RebuildRegisteredFonts(fonts);
    }
    return TRUE;
}

void Velk::Platform::PinFontConfiguration() { Fonts(); }
