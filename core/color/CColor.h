#pragma once

#include <cmath>
#include <cstdint>

namespace Velk::Core {

// An RGB colour of three bytes, read and written per component as a float
// from 0 to 1 (the published form of colours).
class CColor
{
public:
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;

    CColor() = default;
    CColor(uint8_t red_, uint8_t green_, uint8_t blue_) : red(red_), green(green_), blue(blue_) {}

    float GetRed() const { return ToComponent(red); }
    float GetGreen() const { return ToComponent(green); }
    float GetBlue() const { return ToComponent(blue); }
    void SetRed(float value) { red = ToByte(value); }
    void SetGreen(float value) { green = ToByte(value); }
    void SetBlue(float value) { blue = ToByte(value); }

    bool operator==(const CColor& o) const { return red == o.red && green == o.green && blue == o.blue; }
    bool operator!=(const CColor& o) const { return !(*this == o); }

    // 1/255 in single precision: 255 reads exactly 1.
    static float ToComponent(uint8_t byte) { return static_cast<float>(byte) * 0.003921569f; }
    // Nearest byte of v x 255, limited to 0..255; a NaN gives 255.
    static uint8_t ToByte(float value)
    {
        if (std::isnan(value))
            return 255;
        float scaled = static_cast<float>(static_cast<double>(value) * 255.0);
        scaled = scaled > 255.0f ? 255.0f : scaled;
        scaled = scaled < 0.0f ? 0.0f : scaled;
        return static_cast<uint8_t>(std::trunc(scaled + 0.5f));
    }
};

} // namespace Velk::Core
