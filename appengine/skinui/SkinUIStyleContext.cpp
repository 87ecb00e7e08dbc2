// The style context every element opens (scaling, "PIXEL_SCALE_FACTOR",
// font, text colour, escapement), the skin options and LOAD_FONT.
#include "appengine/parser/SkinAttributeReaders.h"
#include "appengine/skinui/CSkinUIElementsHandler.h"
#include "appengine/skinwidget/ISkinUI.h"
#include "appengine/skinwidget/ISkinWidgetOpenList.h"
#include "core/files/ConfinedFiles.h"
#include "core/files/ContentReads.h"
#include "core/utilities/DoubleToString.h"
#include "graphics/fonts/SystemFonts.h"
#include "gui/layout/ILayoutCell.h"
#include "gui/windows/GUIUtilities.h"
#include "widgets/fonts/PrivateFontFiles.h"

#include <algorithm>
#include <cmath>

#include <unistd.h>

namespace Velk::AppEngine {

namespace {

// Skins come from anyone: an element scaling stays a finite factor a
// layout can live with.
constexpr double kMaxElementScaling = 100.0;
// Nested scalings multiply a font's size: it stays one a glyph cache can
// hold.
constexpr int32_t kMaxFontSize = 16384;

int32_t RoundHalfAwayFromZero(double value)
{
    const double rounded = value >= 0.0 ? value + 0.5 : value - 0.5;
    if (!(rounded < 2147483647.0))
        return 2147483647;
    if (!(rounded > -2147483648.0))
        return -2147483647 - 1;
    return int32_t(rounded);
}

int32_t ScaledFontSize(int32_t size, double factor)
{
    return std::clamp(RoundHalfAwayFromZero(size * factor), -kMaxFontSize, kMaxFontSize);
}

// The options "SKIN" shares with "MODEL" (script options, refresh time, user
// capture objects), applied by the model factory where it reads them.
template <class TFactory>
bool ApplyModelOptionsOf(TFactory& factory, const Velk::Containers::IConstNamedAttributes& attributes, bool flag)
{
    if constexpr (requires { factory.ApplyModelOptions(attributes, flag); })
        return factory.ApplyModelOptions(attributes, flag);
    else
        return true;
}

} // namespace

double CSkinUIElementsHandler::PixelScaleFactor() const
{
    double scale = 1.0;
    if (Velk::Layout::IGroupLayoutCell* container = GetContainer())
        scale = container->GetGlobalScale();
    else if (m_skinUI)
        scale = m_skinUI->GetScaleFactor();
    return m_elementScaling * scale;
}

void CSkinUIElementsHandler::PushStyleContext(const Attributes& attributes, bool newSurface)
{
    m_elementScaling = 1.0;
    double scaling = 1.0;
    if (m_parser && m_parser->ReadDoubleAttributeOrFormula(attributes, "scaling", scaling) && std::isfinite(scaling))
        m_elementScaling = std::clamp(scaling, 0.0, kMaxElementScaling);

    const double factor = PixelScaleFactor();
    Velk::Core::CCharString text;
    Velk::CoreUtilities::DoubleToString(&factor, text);
    if (m_parser)
        m_parser->SetVariable("PIXEL_SCALE_FACTOR", text.GetString());

    SFontRecord record;
    record.font = std::make_unique<Velk::Graphics::CSharedFont>(*GetCurrentFont());
    record.sizeMode = GetCurrentSizeMode();
    Velk::Graphics::IFontDescription& description = record.font->GetDescription();
    if (newSurface) {
        record.font->SetDescription(Velk::Graphics::GetSystemMessageFontDescription());
        description.SetSize(ScaledFontSize(description.GetSize(), factor), description.GetSizeMode());
    }
    if (m_elementScaling != 1.0)
        description.SetSize(ScaledFontSize(description.GetSize(), m_elementScaling), description.GetSizeMode());
    ApplyFontAttributes(description, record.sizeMode, attributes);
    m_fontStack.push_back(std::move(record));

    const Velk::Graphics::CColor3 start = newSurface ? Velk::GUI::GetSystemColor(0) : GetTextColor();
    Velk::Graphics::CColor3 colour = start;
    ReadColorAttribute(colour, attributes, "text_color", start);
    m_textColorStack.push_back(colour);

    const double current = GetEscapement();
    double escapement = GetFloatAttribute(attributes, "font_escapement", current);
    if (!std::isfinite(escapement))
        escapement = current;
    m_escapementStack.push_back(escapement);
}

bool CSkinUIElementsHandler::ApplySkinOptions(const Attributes& attributes, bool flag)
{
    const bool result = ApplyModelOptionsOf(*m_modelFactory, attributes, flag);
    // The skin UI's open list is what every widget opens with.
    if (!m_skinUI)
        return result;
    ISkinWidgetOpenList& list = m_skinUI->GetWidgetOpenList();
    list.Close();
    if (!IsPrototypeBuild())
        m_openListStack.push_back(&list);
    if (m_parent)
        m_skinUI->SetRefreshPriority(m_parent->GetRefreshPriority());
    return result;
}

bool CSkinUIElementsHandler::StartLoadFont(const Attributes& attributes)
{
    std::unique_ptr<char[]> path(m_parser ? m_parser->ResolveFileAttributeWithSuffix(attributes, "file", nullptr,
                                                                                       nullptr)
                                          : nullptr);
    if (!path) {
        Log(0, "Cannot load font. \"file\" attribute missing.");
        return false;
    }
    // Registrations are counted per path: each one here is undone once by
    // the skin UI that receives the path, so another skin's use of the same
    // file survives this skin's unloading. The file is opened as content is
    // (below the load's folders, through no link, a regular file) and the
    // font library reads that very file; both name it by its real path.
    const int file = Velk::System::OpenContentFile(path.get());
    const bool registered = file >= 0 && Velk::GUI::AddPrivateFontFile(Velk::System::OpenedFilePath(file).c_str());
    if (file >= 0)
        ::close(file);
    if (m_skinUI && registered)
        m_skinUI->AddFontFile(path.get());
    if (registered || AttributeEquals(attributes, "ignore_missing", "true"))
        return true;
    Velk::Core::CCharString text("Could not load font ");
    text.Append(path.get());
    Log(0, text.GetString());
    return false;
}

} // namespace Velk::AppEngine
