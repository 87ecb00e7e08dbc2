#include "graphics/drawers/CSVGGraphics.h"

#include "core/attributes/INamedAttributes.h"
#include "core/containers/IConstValueIterator.h"
#include "core/files/ContentReads.h"
#include "core/serialization/IMessageLog.h"
#include "datamodel/persistence/SerializationText.h"
#include "graphics/images/CSharedImageResources.h"
#include "graphics/surface/IDrawSurface.h"
#include "graphics/surface/Rounding.h"
#include "graphics/svg/CParsedImage.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace Velk::Graphics {

// CSVGGraphics

CSVGGraphics::CSVGGraphics()
    : m_image(nullptr, false)
    , m_raster(Velk::Core::C2DSize(0, 0), 32)
{
}

void CSVGGraphics::SetImage(const IConstSVGImage* image, bool owned)
{
    m_image.Set(image, owned);
    m_needsRaster = true;
    InvalidateAll();
}

void CSVGGraphics::FitToImage()
{
    const IConstSVGImage* image = m_image.Get();
    SetSize(image ? Velk::Core::C2DSize(RoundHalfAway(image->GetWidth()), RoundHalfAway(image->GetHeight()))
                  : Velk::Core::C2DSize());
}

void CSVGGraphics::Draw(IDrawSurface& surface)
{
    const IConstSVGImage* image = m_image.Get();
    if (!image)
        return;
    const Velk::Core::C2DSize& size = GetCurrentSize();
    if (image->GetWidth() > 0 && image->GetHeight() > 0)
        surface.GetTransform().Scale(size.width / image->GetWidth(), size.height / image->GetHeight());
    image->Draw(surface);
}

void CSVGGraphics::UpdateRaster()
{
    const Velk::Core::C2DSize& size = GetCurrentSize();
    if (!m_needsRaster && m_raster.GetSize() == size)
        return;
    // Its pixels count where the window's pictures do; refused, it stays
    // empty: nothing is hit and what lies under it is drawn.
    m_rasterPixels.reset();
    if (const std::shared_ptr<Velk::System::CContentPixelAccount> account = Velk::System::GetContentPixelAccount();
        account && size.width > 0 && size.height > 0) {
        auto share = std::make_shared<Velk::System::CContentPixelAccount>(account);
        if (!share->Charge(uint64_t(size.width), uint64_t(size.height))) {
            m_raster.Resize(Velk::Core::C2DSize(0, 0));
            m_hasTransparency = true;
            return;
        }
        m_rasterPixels = std::move(share);
    }
    m_raster.Resize(size);
    m_raster.Clear();
    const CSVGWholeDraws kept;
    if (std::unique_ptr<IDrawSurface> surface{m_raster.CreateDrawSurface()}) {
        const IConstSVGImage* image = m_image.Get();
        if (image && image->GetWidth() > 0 && image->GetHeight() > 0) {
            surface->GetTransform().Scale(size.width / image->GetWidth(), size.height / image->GetHeight());
            image->Draw(*surface);
        }
    }
    m_needsRaster = false;
    const auto* pixels = static_cast<const uint32_t*>(static_cast<const IBitmap&>(m_raster).GetPixels());
    bool any = !pixels;
    for (size_t i = 0; pixels && i < size_t(size.width) * size_t(size.height) && !any; ++i)
        any = (pixels[i] >> 24) != 0xFF;
    m_hasTransparency = any;
}

bool CSVGGraphics::HitTest(const Velk::Core::C2DPoint& point)
{
    UpdateRaster();
    return IsPixelHit(m_raster, point);
}

bool CSVGGraphics::IsTransparent()
{
    UpdateRaster();
    return m_hasTransparency;
}

// CSVGSourceGraphics

void CSVGSourceGraphics::Changed()
{
    m_dirty = true;
    InvalidateAll();
}

void CSVGSourceGraphics::SetMessageLog(Velk::Core::IMessageLog* log, const char* name)
{
    m_log = log;
    m_name = name ? name : "";
}

void CSVGSourceGraphics::SetSource(const char* content, const Velk::Containers::IConstNamedAttributes* attributes)
{
    m_content = content;
    m_reported = false;
    m_reportedCut = false;
    m_reportedBudget = false;
    m_reads = Velk::System::RetainContentReadContext();
    m_attributes.clear();
    if (attributes) {
        std::unique_ptr<Velk::Containers::IConstValueIterator<const char*>> names(attributes->GetNames());
        std::unique_ptr<Velk::Containers::IConstValueIterator<const char*>> values(attributes->GetValues());
        if (names && values)
            for (names->Start(), values->Start(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
                m_attributes.emplace_back(names->GetValue() ? names->GetValue() : "",
                                          values->GetValue() ? values->GetValue() : "");
    }
    Changed();
}

void CSVGSourceGraphics::SetContent(const char* content)
{
    if (m_content == content)
        return;
    m_content = content;
    m_reported = false;
    m_reportedCut = false;
    m_reportedBudget = false;
    Changed();
}

void CSVGSourceGraphics::SetColor(const CColor3& color)
{
    if (color == m_color)
        return;
    m_color = color;
    Changed();
}

void CSVGSourceGraphics::SetScale(double scale)
{
    if (scale == m_scale)
        return;
    m_scale = scale;
    Changed();
}

void CSVGSourceGraphics::SetHorizontalMargin(double margin)
{
    if (margin == m_horizontalMargin)
        return;
    m_horizontalMargin = margin;
    Changed();
}

void CSVGSourceGraphics::SetVerticalMargin(double margin)
{
    if (margin == m_verticalMargin)
        return;
    m_verticalMargin = margin;
    Changed();
}

void CSVGSourceGraphics::SetSize(const Velk::Core::C2DSize& size)
{
    if (size != GetCurrentSize())
        m_dirty = true;
    auto inner = [](int32_t outer, double margin) {
        const int32_t v = std::max(0, outer - RoundHalfAway(2 * margin));
        return v < 1 ? 0 : v;
    };
    m_inner.SetSize(Velk::Core::C2DSize(inner(size.width, m_horizontalMargin), inner(size.height, m_verticalMargin)));
    C2DGraphicsBase::SetSize(Velk::Core::C2DSize(size.width < 1 ? 0 : size.width, size.height < 1 ? 0 : size.height));
}

void CSVGSourceGraphics::BuildDocument(bool withSize)
{
    if (!m_dirty)
        return;
    std::string text = "<svg";
    bool hasViewBox = false;
    for (const auto& [name, value] : m_attributes) {
        char* escaped = Velk::Serialization::EscapeXmlText(value.c_str());
        text += ' ';
        text += name;
        text += "=\"";
        text += escaped ? escaped : "";
        text += '"';
        delete[] escaped;
        hasViewBox = hasViewBox || (name == "viewBox" && !value.empty());
    }
    if (withSize) {
        const Velk::Core::C2DSize& size = GetCurrentSize();
        double width = 0, height = 0;
        if (m_scale > 0) {
            width = size.width / m_scale - 2 * m_horizontalMargin / m_scale;
            height = size.height / m_scale - 2 * m_verticalMargin / m_scale;
        }
        Velk::Core::CCharString numbers;
        numbers.Format(" width=\"%f\" height=\"%f\"", width, height);
        text += numbers.GetString();
        if (!hasViewBox) {
            numbers.Format(" viewBox=\"0 0 %f %f\"", width, height);
            text += numbers.GetString();
        }
    }
    text += ">\n";
    text += m_content.GetString();
    text += "</svg>\n";
    m_document = text;
    const uint32_t color = uint32_t(m_color.r) | uint32_t(m_color.g) << 8 | uint32_t(m_color.b) << 16;
    IConstSVGImage* image = ParseSVGText(m_document.c_str(), color);
    if (auto* nano = dynamic_cast<CNanoSVGImage*>(image))
        nano->SetName(Name());
    m_inner.SetImage(image, true);
    m_dirty = false;
}

std::string CSVGSourceGraphics::Name() const
{
    return "svg" + (m_name.empty() ? std::string() : " '" + m_name + "'");
}

void CSVGSourceGraphics::Draw(IDrawSurface& surface)
{
    const Velk::System::CRetainedContentReadScope reads(m_reads);
    BuildDocument(true);
    surface.GetTransform().Translate(m_horizontalMargin, m_verticalMargin);
    m_inner.Draw(surface);
    const auto* image = dynamic_cast<const CNanoSVGImage*>(m_inner.GetImage());
    if (!m_log || !image || (m_reported && m_reportedCut && m_reportedBudget))
        return;
    const std::string name = Name();
    // Shapes the budget left out are told at the first size that left any
    // out; another size may leave out more or fewer.
    if (!m_reportedBudget && image->GetShapesDrawnWhenCut() != SIZE_MAX && image->GetParsedImage()) {
        m_reportedBudget = true;
        const std::string text = name + ": drawing it whole would take too long; only its first " +
                                 std::to_string(image->GetShapesDrawnWhenCut()) + " of " +
                                 std::to_string(image->GetParsedImage()->shapes.size()) + " shapes are drawn.";
        m_log->Log(1, text.c_str(), 0);
    }
    if (!m_reportedCut && image->GetParsedImage() && image->GetParsedImage()->cutGradients > 0) {
        m_reportedCut = true;
        m_log->Log(1, (name + ": " + DescribeCutGradients(*image->GetParsedImage())).c_str(), 0);
    }
    if (!m_reported && image->HasReplacedPaints()) {
        m_reported = true;
        const std::string text = name + ": a gradient too far from its shape to be drawn at this size is drawn in its "
                                        "last colour.";
        m_log->Log(1, text.c_str(), 0);
    }
}

bool CSVGSourceGraphics::HitTest(const Velk::Core::C2DPoint& point)
{
    // The raster made for it may be the one its paints are drawn from.
    const Velk::System::CRetainedContentReadScope reads(m_reads);
    BuildDocument(true);
    return m_inner.HitTest(point);
}

bool CSVGSourceGraphics::SetOpacity(double opacity)
{
    BuildDocument(true);
    return m_inner.SetOpacity(opacity);
}

bool CSVGSourceGraphics::IsTransparent()
{
    const Velk::System::CRetainedContentReadScope reads(m_reads);
    BuildDocument(true);
    return m_inner.IsTransparent();
}

void CSVGSourceGraphics::FitToContent()
{
    m_dirty = true;
    BuildDocument(false);
    m_inner.FitToImage();
    Velk::Core::C2DSize inner;
    m_inner.GetSize(inner);
    SetSize(Velk::Core::C2DSize(RoundHalfAway(inner.width * m_scale) + RoundHalfAway(2 * m_horizontalMargin),
                                RoundHalfAway(inner.height * m_scale) + RoundHalfAway(2 * m_verticalMargin)));
    // Drawing builds the document for the new size.
    m_dirty = true;
}

} // namespace Velk::Graphics
