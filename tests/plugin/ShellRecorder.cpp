// Apart from the window tests: the shell's header and the window header
// both declare the show codes.
#include "tests/plugin/ShellRecorder.h"

#include "platform/win32/Shell.h"

namespace VelkPluginTest {

struct CShellRecorder::SPrevious
{
    Velk::Platform::ShellLauncher launcher;
};

CShellRecorder::CShellRecorder() : m_previous(std::make_unique<SPrevious>())
{
    m_previous->launcher = Velk::Platform::SetShellLauncher([this](const Velk::Platform::CShellRequest& request) {
        opened.push_back(request.file);
        return answer;
    });
}

CShellRecorder::~CShellRecorder()
{
    Velk::Platform::SetShellLauncher(m_previous->launcher);
}

} // namespace VelkPluginTest
