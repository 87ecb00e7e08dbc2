#include "script/engine/CMersenneTwister.h"

#include <ctime>

namespace Velk::AngelScriptEngine {

namespace {
constexpr uint32_t kDefaultSeed = 5489u;
constexpr uint32_t kMatrixA = 0x9908B0DFu;
constexpr uint32_t kUpperMask = 0x80000000u;
constexpr uint32_t kLowerMask = 0x7FFFFFFFu;
constexpr int kShift = 397;
} // namespace

CMersenneTwister::CMersenneTwister()
{
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    Seed(static_cast<uint32_t>(static_cast<uint64_t>(now) % 4294967295ull));
}

CMersenneTwister CMersenneTwister::Unseeded()
{
    return CMersenneTwister(UnseededTag {});
}

void CMersenneTwister::Seed(uint32_t value)
{
    m_state[0] = value;
    for (int i = 1; i < kSize; ++i)
        m_state[i] = 1812433253u * (m_state[i - 1] ^ (m_state[i - 1] >> 30)) + uint32_t(i);
    m_index = kSize;
}

uint32_t CMersenneTwister::Next()
{
    if (m_index > kSize)
        Seed(kDefaultSeed);
    if (m_index == kSize) {
        for (int i = 0; i < kSize; ++i) {
            const uint32_t y = (m_state[i] & kUpperMask) | (m_state[(i + 1) % kSize] & kLowerMask);
            m_state[i] = m_state[(i + kShift) % kSize] ^ (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u);
        }
        m_index = 0;
    }
    uint32_t y = m_state[m_index++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

double CMersenneTwister::ToUniform(uint32_t output, double min, double max)
{
    return static_cast<double>(output) * 2.3283064370807974e-10 * (max - min) + min;
}

} // namespace Velk::AngelScriptEngine
