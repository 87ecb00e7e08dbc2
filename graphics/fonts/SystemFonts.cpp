#include "graphics/fonts/SystemFonts.h"

#include "graphics/fonts/CFont.h"
#include "graphics/fonts/CFontManager.h"
#include "graphics/fonts/CSharedFont.h"
#include "gui/windows/DpiApi.h"
#include "platform/win32/WinUser.h"

#include <cstring>

namespace Velk::Graphics {

HFONT CreateMessageBoxFont()
{
    const Velk::GUI::CDpiApi* api = Velk::GUI::GetDpiApi();
    DPI_AWARENESS_CONTEXT previous = nullptr;
    if (api)
        previous = api->SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_UNAWARE);
    NONCLIENTMETRICSW metrics;
    std::memset(&metrics, 0, sizeof(metrics));
    metrics.cbSize = sizeof(metrics);
    HFONT font = nullptr;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0))
        font = CreateFontIndirectW(&metrics.lfMessageFont);
    if (api && previous)
        api->SetThreadDpiAwarenessContext(previous);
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
