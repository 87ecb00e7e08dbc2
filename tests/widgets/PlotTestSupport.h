#pragma once

// What the plot drawers' tests share: a curve viewer that records where it
// is evaluated, a cairo ARGB32 canvas whose pixels can be read, and PNG
// copies of the canvases for whoever looks at them.
#include "core/events/CEventProvider.h"
#include "widgets/controls/CParamViewerConfig.h"
#include "widgets/controls/IFunctionViewers.h"
#include "graphics/bitmaps/CCairoBitmap.h"
#include "graphics/drawers/I2DGraphics.h"
#include "graphics/surface/CairoDrawSurface.h"
#include "graphics/surface/CairoWin32Binding.h"

#include <cairo.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace VelkPlotsTest {

using Velk::DataModel::Controls::CParamViewerConfig;
using Velk::DataModel::Controls::IParamViewerConfig;

// A curve viewer over a plain function of the normalised x position; every
// evaluation is recorded. Its X and Y configurations are real ones without
// description unless a test gives them one.
class CRecordingCurveViewer : public Velk::DataModel::Controls::ICurveViewer
{
public:
    explicit CRecordingCurveViewer(std::function<double(double)> function) : m_function(std::move(function)) {}

    // Recorded by the (const) evaluations.
    mutable std::vector<double> positions;
    mutable std::vector<bool> clamps;

    void SetVertical(bool vertical) override
    {
        m_vertical = vertical;
        curveChanged.Notify();
    }
    bool IsVertical() const override { return m_vertical; }
    const IParamViewerConfig& GetXConfig() const override { return x; }
    IParamViewerConfig& GetXConfig() override { return x; }
    const IParamViewerConfig& GetYConfig() const override { return y; }
    IParamViewerConfig& GetYConfig() override { return y; }
    Velk::DataModel::Objects::IConstCaptureCurveObject* GetCurve() const override { return nullptr; }
    double GetCurvePosition(double xPosition, bool clamp) const override
    {
        positions.push_back(xPosition);
        clamps.push_back(clamp);
        const double v = m_function(xPosition);
        return clamp ? (v < 0 ? 0 : (v > 1 ? 1 : v)) : v;
    }
    void ResetPositionsCounts() override {}
    Velk::Core::IEventProvider& GetCurveChangedEvent() const override { return curveChanged; }
    Velk::Core::IEventProvider& GetDisplayChangedEvent() const override { return displayChanged; }
    Velk::Core::IEventProvider& GetZoomChangedEvent() const override { return zoomChanged; }

    void SetFunction(std::function<double(double)> function) { m_function = std::move(function); }
    // The sample positions scaled to pixels of an extent, and forgotten.
    std::vector<double> TakeSamples(int extent)
    {
        std::vector<double> samples;
        for (double p : positions)
            samples.push_back(p * (extent - 1));
        positions.clear();
        clamps.clear();
        return samples;
    }

    CParamViewerConfig x;
    CParamViewerConfig y;
    mutable Velk::Core::CEventProvider curveChanged;
    mutable Velk::Core::CEventProvider displayChanged;
    mutable Velk::Core::CEventProvider zoomChanged;

private:
    std::function<double(double)> m_function;
    bool m_vertical = false;
};

// An ARGB32 image with a drawing surface on it, transparent at first; its
// width and height in device pixels, drawn to in units of deviceScale pixels
// (a high-DPI window).
class CCanvas
{
public:
    CCanvas(int width, int height, double deviceScale = 1)
        : m_image(ScaledImage(width, height, deviceScale))
        , m_context(cairo_create(m_image))
        , m_surface(std::make_unique<Velk::Graphics::CairoDrawSurface>(m_context))
    {
    }
    ~CCanvas()
    {
        m_surface.reset();
        cairo_destroy(m_context);
        cairo_surface_destroy(m_image);
    }
    CCanvas(const CCanvas&) = delete;
    CCanvas& operator=(const CCanvas&) = delete;

    Velk::Graphics::IDrawSurface& Surface() { return *m_surface; }
    int Width() const { return cairo_image_surface_get_width(m_image); }
    int Height() const { return cairo_image_surface_get_height(m_image); }

    void Fill(double r, double g, double b)
    {
        cairo_save(m_context);
        cairo_set_source_rgb(m_context, r, g, b);
        cairo_paint(m_context);
        cairo_restore(m_context);
    }
    // Draws the drawer at the origin, its area as the clip.
    void Draw(Velk::Graphics::I2DDrawer& drawer)
    {
        m_surface->SaveState();
        drawer.Draw(*m_surface);
        m_surface->RestoreState();
        cairo_surface_flush(m_image);
    }

    // 0xAARRGGBB, premultiplied.
    uint32_t Pixel(int x, int y) const
    {
        const unsigned char* data = cairo_image_surface_get_data(m_image);
        const int stride = cairo_image_surface_get_stride(m_image);
        return *reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride) + size_t(x) * 4);
    }
    uint8_t Alpha(int x, int y) const { return uint8_t(Pixel(x, y) >> 24); }
    // The columns (or rows) of a row (or column) whose alpha is above a threshold.
    std::vector<int> InkedColumns(int y, int threshold = 127) const
    {
        std::vector<int> columns;
        for (int x = 0; x < Width(); ++x)
            if (Alpha(x, y) > threshold)
                columns.push_back(x);
        return columns;
    }
    std::vector<int> InkedRows(int x, int threshold = 127) const
    {
        std::vector<int> rows;
        for (int y = 0; y < Height(); ++y)
            if (Alpha(x, y) > threshold)
                rows.push_back(y);
        return rows;
    }

    // A copy for the eye when VELK_TEST_OUTPUT_DIR names a folder.
    void Save(const std::string& name) const
    {
        const char* folder = std::getenv("VELK_TEST_OUTPUT_DIR");
        if (folder && *folder)
            cairo_surface_write_to_png(m_image, (std::string(folder) + "/" + name + ".png").c_str());
    }

private:
    static cairo_surface_t* ScaledImage(int width, int height, double deviceScale)
    {
        cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        cairo_surface_set_device_scale(image, deviceScale, deviceScale);
        return image;
    }

    cairo_surface_t* m_image;
    cairo_t* m_context;
    std::unique_ptr<Velk::Graphics::CairoDrawSurface> m_surface;
};

// 0xAARRGGBB of a colour with an alpha, premultiplied with rounding.
inline uint32_t Premultiplied(int r, int g, int b, int a)
{
    const auto m = [a](int c) { return uint32_t((c * a + 127) / 255); };
    return uint32_t(a) << 24 | m(r) << 16 | m(g) << 8 | m(b);
}

// The recorded calls that begin with a prefix.
inline std::vector<std::string> Matching(const std::vector<std::string>& calls, const std::string& prefix)
{
    std::vector<std::string> matching;
    for (const std::string& call : calls)
        if (call.rfind(prefix, 0) == 0)
            matching.push_back(call);
    return matching;
}

inline bool Near(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

} // namespace VelkPlotsTest
