#include "core/runtime/CObjectsFactory.h"
#include "core/runtime/TInterfaceTraits.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

// velk-host info lists every registration of the module it loads, one row
// per (class id, interface id), and succeeds only when none was refused.
TEST(RuntimeHostInfo, ListsEveryRegistration)
{
    const std::string host = std::string(VELK_BINARY_DIR) + "/tools/velk-host/velk-host";
    // The test suite depends on velk-host: its absence is a fault, not a pass.
    ASSERT_EQ(access(host.c_str(), X_OK), 0) << host;

    FILE* pipe = popen((host + " info 2>&1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;

    // Every row names a pair this process (same module) can create; the
    // header's count matches the rows.
    int rows = 0;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos)
            end = output.size();
        const std::string line = output.substr(start, end - start);
        start = end + 1;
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

} // namespace
