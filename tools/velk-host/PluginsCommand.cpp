// velk-host plugins: lists the VST2 and VST3 plug-ins found in the plug-in
// folders (VST_PATH and VST3_PATH, colon-separated, replace the defaults).
#include "CommandLine.h"
#include "Commands.h"

#include "audio/pluginhost/core/HostingUtilities.h"
#include "audio/pluginhost/vst2/CVSTPluginAdapter.h"
#include "audio/pluginhost/vst3/VST3Host.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;
namespace PH = Velk::Audio::PluginHost;

namespace {

// Module files below the folders: ".so" files, and ".vst3" bundles (not entered).
std::vector<std::string> FindModules(const std::vector<std::string>& folders, const std::string& extension)
{
    std::vector<std::string> found;
    std::set<std::string> seen;
    for (const std::string& folder : folders) {
        std::error_code ec;
        fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
        for (; !ec && it != end; it.increment(ec)) {
            if (it.depth() > 16) {
                it.disable_recursion_pending();
                continue;
            }
            const fs::path& path = it->path();
            if (path.extension() == extension) {
                if (extension == ".vst3")
                    it.disable_recursion_pending();
                const std::string text = path.string();
                if (seen.insert(text).second)
                    found.push_back(text);
            }
        }
    }
    return found;
}

int RunPlugins(bool vst2, bool vst3)
{
    int count = 0;
    if (vst2) {
        for (const std::string& path : FindModules(PH::GetDefaultVSTFolders(), ".so")) {
            Velk::Audio::VSTHost::CVSTShellIterator shell(path.c_str());
            for (shell.First(); !shell.IsDone(); shell.Next()) {
                std::printf("VST2\t%d\t%s\t%s\n", shell.GetCurrentID(), shell.GetCurrentName(), path.c_str());
                ++count;
            }
        }
    }
    if (vst3) {
        for (const std::string& path : FindModules(PH::GetDefaultVST3Folders(), ".vst3")) {
            Velk::Audio::VST3Host::CVST3ShellIterator shell(path.c_str());
            for (shell.First(); !shell.IsDone(); shell.Next()) {
                std::printf("VST3\t%s\t%s\t%s\n", shell.GetCurrentClassId().ToString().c_str(),
                            shell.GetCurrentName(), path.c_str());
                ++count;
            }
        }
    }
    std::fprintf(stderr, "%d plug-in%s found\n", count, count == 1 ? "" : "s");
    return VelkHost::kExitSuccess;
}

} // namespace

namespace VelkHost {

void RegisterPluginsCommand(CLI::App& tool)
{
    auto only = std::make_shared<std::string>();
    CCommand& command = AddCommand(
        tool, "plugins",
        "List the VST2 and VST3 plug-ins in the plug-in folders, one per line: format, identifier, name, module. "
        "VST_PATH and VST3_PATH (folders separated by ':') replace the default folders "
        "(~/.vst ~/.lxvst /usr/lib/vst /usr/lib/lxvst /usr/local/lib/vst /usr/local/lib/lxvst; "
        "~/.vst3 /usr/lib/vst3 /usr/local/lib/vst3). Listing loads each module.");
    command.add_option("--format", *only, "only this format")->check(CLI::IsMember({"vst2", "vst3"}));
    command.SetRun([only] { return RunPlugins(*only != "vst3", *only != "vst2"); });
}

} // namespace VelkHost
