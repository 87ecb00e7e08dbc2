#pragma once

#include "core/containers/CCharString.h"
#include "core/ownership/TOwnership.h"
#include "graphics/bitmaps/CBitmap.h"
#include "graphics/drawers/C2DGraphicsBase.h"
#include "graphics/images/SVGImages.h"
#include "graphics/surface/DrawingUtilities.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Velk::Containers {
class IConstNamedAttributes;
}

namespace Velk::Core {
class IMessageLog;
}

namespace Velk::System {
class CContentPixelAccount;
class IContentReadContext;
}

namespace Velk::Graphics {

// An SVG image drawn as vectors, stretched to the drawer's size. A raster
// made on demand answers hit tests and transparency.
class CSVGGraphics : public C2DGraphicsBase
{
public:
    CSVGGraphics();

    // Deletes a previous owned image that differs.
    void SetImage(const IConstSVGImage* image, bool owned);
    const IConstSVGImage* GetImage() const { return m_image.Get(); }
    void FitToImage();

    void Draw(IDrawSurface& surface) override;
    bool HitTest(const Velk::Core::C2DPoint& point) override;
    bool IsTransparent() override;

private:
    void UpdateRaster();

    Velk::Core::TOwnership<const IConstSVGImage> m_image;
    CDIBBitmap m_raster;
    // The raster's pixels in the account of the window it is made for (the
    // thread's content read context's), while it holds them.
    std::shared_ptr<Velk::System::CContentPixelAccount> m_rasterPixels;
    bool m_needsRaster = false;
    bool m_hasTransparency = true;
};

// SVG written inline by a skin: the element's attributes and inner text,
// completed into a whole document sized to the drawer, its scale and its
// margins, and drawn by an inner CSVGGraphics.
class CSVGSourceGraphics : public C2DGraphicsBase
{
public:
    CSVGSourceGraphics() = default;

    // The attributes keep the order in which the given set lists them.
    void SetSource(const char* content, const Velk::Containers::IConstNamedAttributes* attributes);
    void SetContent(const char* content);
    const char* GetContent() const { return m_content.GetString(); }
    void SetColor(const CColor3& color);
    const CColor3& GetColor() const { return m_color; }
    void SetScale(double scale);
    void SetHorizontalMargin(double margin);
    void SetVerticalMargin(double margin);
    void FitToContent();
    // Where a picture that cannot be drawn as written (or whole, within the
    // draw budget) says so, once per content, under the given name (the
    // element's id).
    void SetMessageLog(Velk::Core::IMessageLog* log, const char* name);

    void SetSize(const Velk::Core::C2DSize& size) override;
    void Draw(IDrawSurface& surface) override;
    bool HitTest(const Velk::Core::C2DPoint& point) override;
    bool SetOpacity(double opacity) override;
    bool IsTransparent() override;

    // The document as last built (for diagnostics and tests).
    const std::string& GetDocument() const { return m_document; }

private:
    void Changed();
    void BuildDocument(bool withSize);
    // What its log lines call it: "svg 'id'".
    std::string Name() const;

    std::vector<std::pair<std::string, std::string>> m_attributes;
    Velk::Core::CCharString m_content;
    CSVGGraphics m_inner;
    double m_scale = 1.0;
    double m_horizontalMargin = 0.0;
    double m_verticalMargin = 0.0;
    CColor3 m_color;
    bool m_dirty = false;
    std::string m_document;
    Velk::Core::IMessageLog* m_log = nullptr;
    std::string m_name;
    bool m_reported = false;
    bool m_reportedCut = false;
    bool m_reportedBudget = false;
    // The reads of the load that wrote it (set with its source): the
    // rasters its picture keeps are charged to that load's pixel account.
    std::shared_ptr<Velk::System::IContentReadContext> m_reads;
};

} // namespace Velk::Graphics
