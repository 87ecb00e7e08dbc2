#pragma once

#include <memory>
#include <string>
#include <vector>

namespace VelkPluginTest {

// Records what the shell is asked to open while it lives; starts nothing.
class CShellRecorder
{
public:
    CShellRecorder();
    ~CShellRecorder();
    CShellRecorder(const CShellRecorder&) = delete;
    CShellRecorder& operator=(const CShellRecorder&) = delete;

    std::vector<std::string> opened;

private:
    struct SPrevious;
    std::unique_ptr<SPrevious> m_previous;
};

} // namespace VelkPluginTest
