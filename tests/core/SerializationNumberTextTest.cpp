#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/serialization/NumberText.h"

using namespace Velk::Serialization;

namespace {

std::string Expected(double value, int precision)
{
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, precision);
    return std::string(text, result.ptr);
}

std::string Written(double value, int precision)
{
    char text[64];
    char* end = WriteGeneralNumber(text, text + sizeof text, value, precision);
    return end ? std::string(text, end) : "(none)";
}

} // namespace

// The text is the general conversion's to the byte, over values of every kind: random
// bit patterns, decimal steps as presets hold them, exact binary fractions (whose
// expansions end in a 5 and so round from exact halves), powers of ten and their
// neighbours, floats as doubles, and the values that are no finite number.
TEST(SerializationNumberText, SameTextAsTheGeneralConversion)
{
    std::vector<double> values = {0.0, -0.0, 1.0, -1.0, 0.1, 0.5, 1.5, 2.5, 9.5, 99.5, 1e20, 1e21, 1e-5, 1e-4,
                                  9.9999999999999995e-5, 123456789012345678.0, 0.30000000000000004,
                                  std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::min(), std::numeric_limits<double>::denorm_min()};
    std::mt19937_64 random(12345);
    for (int i = 0; i < 20000; ++i) {
        uint64_t bits = random();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        values.push_back(v);
    }
    for (int i = -3000; i <= 3000; ++i) {
        values.push_back(0.001 * i - 0.25);
        values.push_back(i * 0.1);
        values.push_back(double(float(0.001 * i - 0.3)));
    }
    for (int j = 1; j <= 70; ++j)
        for (uint64_t n : {uint64_t(1), uint64_t(3), uint64_t(5), uint64_t(12345), uint64_t(987654321),
                           uint64_t(4503599627370497), uint64_t(9007199254740991), random() >> 11 | 1})
            values.push_back(std::ldexp(double(n), -j));
    for (int k = -30; k <= 30; ++k) {
        const double p = std::pow(10.0, k);
        values.push_back(p);
        values.push_back(std::nextafter(p, 0.0));
        values.push_back(std::nextafter(p, 1e300));
        values.push_back(-p * 9.999999);
    }
    for (int precision : {1, 2, 6, 11, 14, 17, 20, 23})
        for (double v : values)
            ASSERT_EQ(Written(v, precision), Expected(v, precision)) << "precision " << precision;
}

// A range too small for the text gets none; one that fits exactly is enough.
TEST(SerializationNumberText, ShortRanges)
{
    char text[8];
    EXPECT_EQ(WriteGeneralNumber(text, text + 3, 0.125, 20), nullptr);
    char* end = WriteGeneralNumber(text, text + 5, 0.125, 20);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(std::string(text, end), "0.125");
}
