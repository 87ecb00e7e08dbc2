#pragma once

// A fixture that fails a test when it leaves objects of the platform
// stand-in alive (windows, DCs, bitmaps, regions, fonts, ...).
#include "platform/win32/StandInTest.h"

#include <gtest/gtest.h>

#include <array>

namespace Velk::Test {

class CStandInLeakCheck
{
public:
    CStandInLeakCheck()
    {
        for (int k = 0; k < int(Platform::Test::EObjectKind::Count); ++k)
            m_before[size_t(k)] = Platform::Test::LiveObjects(Platform::Test::EObjectKind(k));
    }

    // Objects of that kind expected to outlive the test (process-wide caches).
    void Allow(Platform::Test::EObjectKind kind, int count) { m_before[size_t(kind)] += count; }

    void Check() const
    {
        for (int k = 0; k < int(Platform::Test::EObjectKind::Count); ++k)
            EXPECT_EQ(Platform::Test::LiveObjects(Platform::Test::EObjectKind(k)), m_before[size_t(k)])
                << "live objects of kind " << k << " (" << Platform::Test::DescribeLiveObjects() << ")";
    }

private:
    std::array<int, size_t(Platform::Test::EObjectKind::Count)> m_before{};
};

class StandInTest : public ::testing::Test
{
protected:
    void TearDown() override { m_leaks.Check(); }

    CStandInLeakCheck m_leaks;
};

} // namespace Velk::Test
