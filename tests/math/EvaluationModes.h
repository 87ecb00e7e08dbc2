#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "math/functions/CEvaluationCache.h"

namespace VelkMathTest {

// Runs a test once with trees compiled to machine code and once interpreted; each
// tree built during the test takes the mode of its run.
class CEvaluationModeTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        m_before = Velk::Math::Detail::UsesMachineCode();
        m_afterBefore = Velk::Math::Detail::MachineCodeAfter();
        // x86-64 builds always carry the code writer: its absence there is a fault.
        ASSERT_TRUE(!GetParam() || Velk::Math::Detail::MachineCodeAvailable()) << "no machine code in this build";
        Velk::Math::Detail::UseMachineCode(GetParam());
        // Compiled when built, so that the tables run machine code from the first value.
        Velk::Math::Detail::SetMachineCodeAfter(0);
    }
    void TearDown() override
    {
        Velk::Math::Detail::UseMachineCode(m_before);
        Velk::Math::Detail::SetMachineCodeAfter(m_afterBefore);
    }

private:
    bool m_before = false;
    uint32_t m_afterBefore = 0;
};

inline std::string EvaluationModeName(const ::testing::TestParamInfo<bool>& info)
{
    return info.param ? "MachineCode" : "Interpreter";
}

} // namespace VelkMathTest

// Machine code exists only for x86-64; other processors run the interpreter alone.
#if defined(__x86_64__)
#define VELK_EVALUATION_MODES(suite) \
    INSTANTIATE_TEST_SUITE_P(Evaluation, suite, ::testing::Bool(), VelkMathTest::EvaluationModeName)
#else
#define VELK_EVALUATION_MODES(suite) \
    INSTANTIATE_TEST_SUITE_P(Evaluation, suite, ::testing::Values(false), VelkMathTest::EvaluationModeName)
#endif
