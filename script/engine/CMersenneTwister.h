#pragma once

#include <cstdint>

namespace Velk::AngelScriptEngine {

// The MT19937 Mersenne Twister behind the scripts' "rand".
class CMersenneTwister
{
public:
    // Seeded with the calendar time in seconds.
    CMersenneTwister();

    // The standard initialisation from one value (the 2002 form).
    void Seed(uint32_t value);
    // The next output; a generator that was never seeded first seeds itself
    // with 5489.
    uint32_t Next();
    // next × (the double nearest 1/4294967295) × (max − min) + min: both ends
    // can be reached.
    double Uniform(double min, double max) { return ToUniform(Next(), min, max); }
    static double ToUniform(uint32_t output, double min, double max);

    // A generator that has never been seeded.
    static CMersenneTwister Unseeded();

private:
    struct UnseededTag
    {
    };
    explicit CMersenneTwister(UnseededTag) {}

    static constexpr int kSize = 624;
    uint32_t m_state[kSize] = {};
    int m_index = kSize + 1;
};

} // namespace Velk::AngelScriptEngine
