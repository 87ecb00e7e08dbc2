// Placeholder until the widget elements land: they report themselves as not
// available; the shared steps change nothing.
#include "appengine/skinui/CSkinUIElementsHandler.h"
#include "graphics/drawers/C2DGraphicsBase.h"
#include "graphics/fonts/CFontDescription.h"

namespace Velk::AppEngine {

namespace {
bool NotAvailable(CSkinUIElementsHandler& handler, const char* element)
{
    Velk::Core::CCharString text(element);
    text.Append(": not available");
    handler.Log(0, text.GetString());
    return false;
}

class CNothingDrawn : public Velk::Graphics::C2DGraphicsBase
{
public:
    explicit CNothingDrawn(bool transparent) : m_transparent(transparent) {}
    void Draw(Velk::Graphics::IDrawSurface&) override {}
    bool IsTransparent() override { return m_transparent; }

private:
    bool m_transparent;
};
} // namespace

bool CSkinUIElementsHandler::StartWidget(const Attributes&) { return NotAvailable(*this, "WIDGET"); }
bool CSkinUIElementsHandler::StartImage(const Attributes&) { return NotAvailable(*this, "IMAGE"); }
bool CSkinUIElementsHandler::StartImageGroupBox(const Attributes&) { return NotAvailable(*this, "IMAGE_GROUP_BOX"); }
bool CSkinUIElementsHandler::StartText(const Attributes&) { return NotAvailable(*this, "TEXT"); }
bool CSkinUIElementsHandler::StartTextField(const Attributes&) { return NotAvailable(*this, "TEXT_FIELD"); }
bool CSkinUIElementsHandler::StartTextEditBox(const Attributes&) { return NotAvailable(*this, "TEXT_EDIT_BOX"); }
bool CSkinUIElementsHandler::StartCanvas(const Attributes&) { return NotAvailable(*this, "CANVAS"); }
bool CSkinUIElementsHandler::StartSvg(const Attributes&) { return NotAvailable(*this, "svg"); }
bool CSkinUIElementsHandler::EndSvg() { return true; }

Velk::Graphics::I2DGraphics* CSkinUIElementsHandler::CreateEmptyGraphics(bool transparent, bool)
{
    return new CNothingDrawn(transparent);
}

void CSkinUIElementsHandler::LoadElementImage(const Attributes&, const std::vector<const char*>&,
                                              Velk::Graphics::ISharedImageResource*& image,
                                              Velk::Graphics::ISharedImageResource*& mouseMask)
{
    image = nullptr;
    mouseMask = nullptr;
}

const Velk::Graphics::IFontDescription& CSkinUIElementsHandler::GetTooltipFont()
{
    static const Velk::Graphics::CFontDescription s_default;
    return s_default;
}

void CSkinUIElementsHandler::ApplyWidgetSize(Velk::Graphics::I2DSize&, const Attributes&) {}

void CSkinUIElementsHandler::ApplyFontAttributes(Velk::Graphics::IFontDescription&, int32_t&, const Attributes&) {}

bool CSkinUIElementsHandler::ApplyTextDrawerAttributes(Velk::Graphics::CTextDrawer&, const Attributes&)
{
    return true;
}

void CSkinUIElementsHandler::ApplyTextSize(Velk::Graphics::CTextDrawer&, const Attributes&, bool& widthGiven,
                                           bool& heightGiven)
{
    widthGiven = false;
    heightGiven = false;
}

bool CSkinUIElementsHandler::SetUpTextEditBox(Velk::GUI::Widgets::CTextEditBoxBase&, const Attributes&)
{
    return true;
}

} // namespace Velk::AppEngine
