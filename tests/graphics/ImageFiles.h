#pragma once

// Writers of small image files for tests: BMP of any depth and layout, PNG
// through libpng, cursor files; and a temporary folder.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Velk::Test {

// A folder under the system's temporary folder, removed with the object.
class CTempFolder
{
public:
    CTempFolder();
    ~CTempFolder();
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;
    std::string Path(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

struct BmpSpec
{
    int width = 1;
    int height = 1;
    int bits = 24;
    bool topDown = false;
    uint32_t headerSize = 40;
    uint32_t compression = 0;
    uint32_t masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha (alpha only in headers of 56 bytes and more)
    std::vector<uint32_t> palette;    // 0x00RRGGBB
    // 0xAARRGGBB for 24/32 bits, 0xRRGGBB for 16 bits (packed 5-5-5 or by masks), palette indexes below.
    // Rows from the top.
    std::vector<uint32_t> pixels;
};

std::vector<uint8_t> MakeBmp(const BmpSpec& spec);
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

// color type 3 (palette, with tRNS when alpha is given), 2 (RGB), 6 (RGBA), 0 (grey)
struct PngSpec
{
    int width = 1;
    int height = 1;
    int colorType = 6;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<uint32_t> palette;   // 0xAARRGGBB (alpha goes to tRNS)
    std::vector<uint32_t> pixels;    // 0xAARRGGBB, or palette indexes, or grey values
};

std::vector<uint8_t> MakePng(const PngSpec& spec);

// Makes the process-wide graphics objects (the default font, the shared
// measuring surface) so that leak checks made afterwards do not count them.
void PrimeProcessWideGraphics();

// A cursor file of one 32 x 32 image (1 bit with AND mask, or 32 bits).
std::vector<uint8_t> MakeCursor(int width, int height, int bits, int hotX, int hotY, uint32_t argb);

// 1200 x 1000 (more pixels than a raster every picture keeps), 20 picture-
// filling half-transparent squares of a radial gradient: each draw of its
// vectors costs far more than a redraw may, all of it within the budget.
inline std::string DearLargeSvg()
{
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1200\" height=\"1000\"><radialGradient "
                      "id=\"r\"><stop offset=\"0\" stop-color=\"red\"/><stop offset=\"1\" stop-color=\"blue\"/>"
                      "</radialGradient>";
    for (int i = 0; i < 20; ++i)
        svg += "<rect x=\"" + std::to_string(i * 10) + "\" width=\"1000\" height=\"1000\" fill=\"url(#r)\" "
               "fill-opacity=\"0.3\"/>";
    return svg + "</svg>";
}

// 1000 x 1000 (a raster every picture keeps whole), 20 picture-filling
// squares of a radial gradient, each a tenth opaque: dear to draw, all of it
// within one paint's budget.
inline std::string DearSquareSvg()
{
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000\" height=\"1000\"><radialGradient "
                      "id=\"r\"><stop offset=\"0\" stop-color=\"red\"/><stop offset=\"1\" stop-color=\"blue\"/>"
                      "</radialGradient>";
    for (int i = 0; i < 20; ++i)
        svg += "<rect width=\"1000\" height=\"1000\" fill=\"url(#r)\" fill-opacity=\"0.1\"/>";
    return svg + "</svg>";
}

} // namespace Velk::Test
