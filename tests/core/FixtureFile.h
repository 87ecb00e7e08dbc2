#pragma once

// Reads a fixture under tests/data whole: the reproducers of fuzz findings and
// other stored inputs that tests replay.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace VelkTest {

inline std::string FixturePath(const std::string& relative)
{
    return std::string(VELK_TEST_DATA_DIR) + "/" + relative;
}

// The bytes of the fixture; empty when it cannot be read (tests check the size).
inline std::vector<uint8_t> ReadFixture(const std::string& relative)
{
    std::ifstream in(FixturePath(relative), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace VelkTest
