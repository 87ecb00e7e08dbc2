#include "core/runtime/CObjectsFactory.h"
#include "core/runtime/TInterfaceTraits.h"
#include "tests/support/HostProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

namespace {

VelkTest::SChildResult RunInfo(const std::vector<std::string>& arguments)
{
    std::vector<std::string> all {"info"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return VelkTest::RunHost(all);
}

// velk-host info --classes lists every registration of the module it loads,
// one row per (class id, interface id), and succeeds only when none was refused.
TEST(RuntimeHostInfo, ClassesListEveryRegistration)
{
    ASSERT_EQ(access(VelkTest::HostPath().c_str(), X_OK), 0) << VelkTest::HostPath();
    const auto result = RunInfo({"--classes"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string& output = result.out;

    // Every row names a pair this process (same module) can create; the
    // header's count matches the rows.
    int rows = 0;
    std::stringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] != '{')
            continue;
        const size_t gap = line.find("  ");
        ASSERT_NE(gap, std::string::npos) << line;
        const std::string classId = line.substr(0, line.find_last_not_of(' ', gap) + 1);
        const std::string interfaceId = line.substr(line.find_first_not_of(' ', gap));
        EXPECT_TRUE(Velk::Runtime::IsFactoryRegistered(classId.c_str(), interfaceId.c_str())) << line;
        ++rows;
    }
    EXPECT_NE(output.find("Registered classes: " + std::to_string(rows) + "\n"), std::string::npos) << output;
    const std::string charRow =
        std::string(Velk::Runtime::kCharTypeId) + "  " + Velk::Runtime::kCharTypeId + "\n";
    EXPECT_NE(output.find(charRow), std::string::npos) << output;
}

// Without --classes: the module, its version and a count per subsystem that
// adds up to every registration.
TEST(RuntimeHostInfo, SummaryCountsRegistrationsBySubsystem)
{
    ASSERT_EQ(access(VelkTest::HostPath().c_str(), X_OK), 0) << VelkTest::HostPath();
    const auto result = RunInfo({});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string& output = result.out;
    EXPECT_NE(output.find("module: "), std::string::npos) << output;
    EXPECT_NE(output.find("libvelk.so\n"), std::string::npos) << output;
    EXPECT_NE(output.find(" 1.4 "), std::string::npos) << output;
    // The same count as the full list (this test process registers classes of its own).
    const auto classes = RunInfo({"--classes"});
    const size_t listed = classes.out.find("Registered classes: ");
    ASSERT_NE(listed, std::string::npos) << classes.out;
    const int total = std::atoi(classes.out.c_str() + listed + 20);
    EXPECT_GT(total, 0);
    EXPECT_NE(output.find("registered classes: " + std::to_string(total) + "\n"), std::string::npos) << output;

    int sum = 0;
    std::map<std::string, int> counts;
    std::stringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("  ", 0) != 0)
            continue;
        std::stringstream row(line);
        std::string subsystem;
        int count = 0;
        row >> subsystem >> count;
        counts[subsystem] = count;
        sum += count;
    }
    EXPECT_EQ(sum, total) << output;
    EXPECT_GT(counts["math"], 0) << output;
    EXPECT_GT(counts["core"], 0) << output;
    // The short form stays short.
    EXPECT_LT(std::count(output.begin(), output.end(), '\n'), 30) << output;
}

} // namespace
