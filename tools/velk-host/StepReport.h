#pragma once
// What one input step of `velk-host gui` and `gui --slot` did besides its
// own output, as the lines a script reads: the windows it showed, hid or
// moved, the values it changed, the files it wrote or removed in the
// product's user folders, and what it handed to the desktop's opener.
#include "platform/win32/Shell.h"
#include "platform/win32/WinUser.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace VelkHost {

class CStepReport
{
public:
    // `values` gives the values a step may change, one line ("... = ...\n")
    // each; `folders` are watched for files (missing ones are empty).
    CStepReport(HWND host, std::function<std::vector<std::string>()> values, std::vector<std::string> folders);
    ~CStepReport();
    CStepReport(const CStepReport&) = delete;
    CStepReport& operator=(const CStepReport&) = delete;

    struct SWindow
    {
        std::string title;
        RECT rect {};
    };
    struct SFile
    {
        std::uintmax_t size = 0;
        std::int64_t modified = 0;
        bool operator==(const SFile&) const = default;
    };
    // All a step may change, taken before it.
    struct SSnapshot
    {
        std::vector<std::pair<HWND, SWindow>> windows;
        std::vector<std::string> values;
        std::map<std::string, SFile> files;
    };
    SSnapshot Take() const;
    // Prints what changed since `before`: "window \"T\" shown|hidden|moved to
    // X,Y", "changed: LINE", "wrote: PATH", "removed: PATH".
    void Tell(const SSnapshot& before) const;

private:
    HWND m_host;
    std::function<std::vector<std::string>()> m_values;
    std::vector<std::string> m_folders;
    Velk::Platform::ShellLauncher m_previousLauncher;
};

} // namespace VelkHost
