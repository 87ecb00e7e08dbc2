#pragma once

#include "graphics/svg/SVGParser.h"
#include "graphics/svg/SVGRenderer.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace SvgTest {

using namespace Velk::Graphics::SVG;

inline std::string Doc(const std::string& body, const std::string& rootAttributes = "width=\"100\" height=\"100\"")
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" " + rootAttributes + ">" + body + "</svg>";
}

inline std::unique_ptr<CParsedImage> MustParse(const std::string& text, uint32_t currentColor = 0)
{
    std::string reason;
    auto image = Parse(text, "px", 96.0f, currentColor, &reason);
    EXPECT_TRUE(image) << reason << "\n" << text;
    return image;
}

// The only shape of a document of one element.
inline CShape OnlyShape(const std::string& body, const std::string& rootAttributes = "width=\"100\" height=\"100\"")
{
    auto image = MustParse(Doc(body, rootAttributes));
    if (!image || image->shapes.size() != 1) {
        ADD_FAILURE() << "expected one shape: " << body;
        return CShape();
    }
    return image->shapes[0];
}

// The gradient parameter (second coordinate of gradient space) at a pixel.
inline double GradientV(const CGradient& g, double x, double y)
{
    return g.xform[1] * x + g.xform[3] * y + g.xform[5];
}

inline double GradientU(const CGradient& g, double x, double y)
{
    return g.xform[0] * x + g.xform[2] * y + g.xform[4];
}

// A premultiplied ARGB32 image surface.
class CSurface
{
public:
    CSurface(int width, int height) : m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)) {}
    explicit CSurface(cairo_surface_t* adopted) : m_surface(adopted) {}
    ~CSurface() { cairo_surface_destroy(m_surface); }
    CSurface(const CSurface&) = delete;
    CSurface& operator=(const CSurface&) = delete;

    cairo_surface_t* Get() const { return m_surface; }
    int Width() const { return cairo_image_surface_get_width(m_surface); }
    int Height() const { return cairo_image_surface_get_height(m_surface); }

    // 0xAARRGGBB, premultiplied.
    uint32_t Pixel(int x, int y) const
    {
        cairo_surface_flush(m_surface);
        const unsigned char* row = cairo_image_surface_get_data(m_surface) + y * cairo_image_surface_get_stride(m_surface);
        return reinterpret_cast<const uint32_t*>(row)[x];
    }

private:
    cairo_surface_t* m_surface;
};

// Draws an image stretched over a surface of width x height.
inline std::unique_ptr<CSurface> Render(const CParsedImage& image, int width, int height)
{
    auto surface = std::make_unique<CSurface>(width, height);
    cairo_t* cr = cairo_create(surface->Get());
    if (image.width > 0.0f && image.height > 0.0f)
        cairo_scale(cr, width / double(image.width), height / double(image.height));
    DrawShapes(cr, image);
    EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
    cairo_destroy(cr);
    return surface;
}

inline int Alpha(uint32_t argb) { return int(argb >> 24); }
inline int Red(uint32_t argb) { return int(argb >> 16 & 0xFF); }
inline int Green(uint32_t argb) { return int(argb >> 8 & 0xFF); }
inline int Blue(uint32_t argb) { return int(argb & 0xFF); }

// A folder of its own under the system's temporary folder, removed at the end.
class CTempDir
{
public:
    explicit CTempDir(const std::string& tag)
        : m_path(std::filesystem::temp_directory_path() / ("velk_svg_" + tag + "_" + std::to_string(getpid())))
    {
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~CTempDir()
    {
        if (!m_keep) {
            std::error_code ec;
            std::filesystem::remove_all(m_path, ec);
        }
    }
    const std::filesystem::path& Path() const { return m_path; }
    // Left in place, for a look at what a failing test wrote.
    void Keep() { m_keep = true; }

private:
    std::filesystem::path m_path;
    bool m_keep = false;
};

inline std::string DataPath(const std::string& name)
{
    return std::string(VELK_TEST_DATA_DIR) + "/svg/" + name;
}

} // namespace SvgTest
