#include "StepReport.h"
#include "GuiAnswers.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace VelkHost {

namespace {

namespace fs = std::filesystem;

// The files below `folder` (links not followed), by path.
void AddFiles(const std::string& folder, std::map<std::string, CStepReport::SFile>& files)
{
    std::error_code error;
    if (folder.empty() || !fs::is_directory(folder, error))
        return;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code statError;
        if (!it->is_regular_file(statError))
            continue;
        CStepReport::SFile file;
        file.size = it->file_size(statError);
        file.modified = std::int64_t(it->last_write_time(statError).time_since_epoch().count());
        if (!statError)
            files[it->path().lexically_normal().string()] = file;
    }
}

} // namespace

CStepReport::CStepReport(HWND host, std::function<std::vector<std::string>()> values, std::vector<std::string> folders)
    : m_host(host), m_values(std::move(values)), m_folders(std::move(folders))
{
    // What a choice hands to the desktop (a page, a document, a folder) is
    // its effect: told, then opened as always.
    m_previousLauncher = Velk::Platform::SetShellLauncher([](const Velk::Platform::CShellRequest& request) {
        std::printf("opened: %s%s%s\n", request.file.c_str(), request.parameters.empty() ? "" : " ",
                    request.parameters.c_str());
        return Velk::Platform::DefaultShellLaunch(request);
    });
}

CStepReport::~CStepReport()
{
    Velk::Platform::SetShellLauncher(std::move(m_previousLauncher));
}

CStepReport::SSnapshot CStepReport::Take() const
{
    SSnapshot snapshot;
    // The top-level windows shown besides the host (menus and tips aside).
    for (HWND window = GetWindow(GetDesktopWindow(), GW_CHILD); window; window = GetWindow(window, GW_HWNDNEXT)) {
        WCHAR kind[64] = {};
        GetClassNameW(window, kind, 63);
        const std::string className = Narrow(kind);
        if (window == m_host || !IsWindowVisible(window) || className == "#32768" || className == "tooltips_class32")
            continue;
        SWindow w;
        w.title = WindowTitle(window);
        GetWindowRect(window, &w.rect);
        snapshot.windows.emplace_back(window, w);
    }
    if (m_values)
        snapshot.values = m_values();
    for (const std::string& folder : m_folders)
        AddFiles(folder, snapshot.files);
    return snapshot;
}

void CStepReport::Tell(const SSnapshot& before) const
{
    const SSnapshot after = Take();
    const auto find = [](const std::vector<std::pair<HWND, SWindow>>& list, HWND window) {
        for (const auto& entry : list)
            if (entry.first == window)
                return &entry.second;
        return static_cast<const SWindow*>(nullptr);
    };
    for (const auto& [window, now] : after.windows) {
        const SWindow* was = find(before.windows, window);
        if (!was)
            std::printf("window \"%s\" shown\n", now.title.c_str());
        else if (was->rect.left != now.rect.left || was->rect.top != now.rect.top)
            std::printf("window \"%s\" moved to %ld,%ld\n", now.title.c_str(), long(now.rect.left), long(now.rect.top));
    }
    for (const auto& [window, was] : before.windows)
        if (!find(after.windows, window))
            std::printf("window \"%s\" hidden\n", was.title.c_str());
    for (const std::string& line : after.values)
        if (!line.empty() && std::find(before.values.begin(), before.values.end(), line) == before.values.end())
            std::printf("changed: %s", line.c_str());
    for (const auto& [path, file] : after.files) {
        const auto was = before.files.find(path);
        if (was == before.files.end() || !(was->second == file))
            std::printf("wrote: %s\n", path.c_str());
    }
    for (const auto& [path, file] : before.files)
        if (!after.files.count(path))
            std::printf("removed: %s\n", path.c_str());
}

} // namespace VelkHost
