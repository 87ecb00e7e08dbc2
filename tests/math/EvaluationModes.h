#pragma once

#include <gtest/gtest.h>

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
        if (GetParam() && !Velk::Math::Detail::MachineCodeAvailable())
            GTEST_SKIP() << "no machine code on this processor";
        Velk::Math::Detail::UseMachineCode(GetParam());
    }
    void TearDown() override { Velk::Math::Detail::UseMachineCode(m_before); }

private:
    bool m_before = false;
};

inline std::string EvaluationModeName(const ::testing::TestParamInfo<bool>& info)
{
    return info.param ? "MachineCode" : "Interpreter";
}

} // namespace VelkMathTest

#define VELK_EVALUATION_MODES(suite) \
    INSTANTIATE_TEST_SUITE_P(Evaluation, suite, ::testing::Bool(), VelkMathTest::EvaluationModeName)
