#include "graphics/fonts/SystemFonts.h"

#include "graphics/fonts/CFont.h"
#include "graphics/fonts/CFontManager.h"
#include "graphics/fonts/CSharedFont.h"
#include "graphics/surface/ToolkitServices.h"
#include "platform/win32/WinUser.h"

#include <cstring>

namespace Velk::Graphics {

HFONT CreateMessageBoxFont()
{
    const auto setAwareness = GetToolkitServices().SetThreadDpiAwarenessContext;
    DPI_AWARENESS_CONTEXT previous = nullptr;
    if (setAwareness)
        previous = setAwareness(DPI_AWARENESS_CONTEXT_UNAWARE);
    NONCLIENTMETRICSW metrics;
    std::memset(&metrics, 0, sizeof(metrics));
    metrics.cbSize = sizeof(metrics);
    HFONT font = nullptr;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0))
        font = CreateFontIndirectW(&metrics.lfMessageFont);
    if (setAwareness && previous)
        setAwareness(previous);
    return font;
}

IFont* GetSystemMessageFont()
{
    static CSharedFont* font = [] {
        CFontManager* manager = CFontManager::GetInstance();
        const CFont temporary(CreateMessageBoxFont());
        static CSharedFont shared(manager, temporary.GetDescription());
        return &shared;
    }();
    // The default font holds its manager reference from first use on.
    static const bool acquired = (font->GetHandle(), true);
    (void)acquired;
    return font;
}

const IFontDescription& GetSystemMessageFontDescription()
{
    return GetSystemMessageFont()->GetDescription();
}

} // namespace Velk::Graphics
