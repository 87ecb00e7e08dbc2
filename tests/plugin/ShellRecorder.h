#pragma once

#include <cstdint>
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
    // What the launcher answers: above 32 opened, 2 when no program opens it.
    intptr_t answer = 33;

private:
    struct SPrevious;
    std::unique_ptr<SPrevious> m_previous;
};

} // namespace VelkPluginTest
