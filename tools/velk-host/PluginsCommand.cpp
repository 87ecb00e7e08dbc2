// velk-host plugins: lists the VST2 and VST3 plug-ins found in the plug-in
// folders (VST_PATH and VST3_PATH, colon-separated, replace the defaults).
#include "CommandLine.h"
#include "Commands.h"
#include "SanitizerDefaults.h"

#include "audio/pluginhost/core/HostingUtilities.h"
#include "audio/pluginhost/module/PluginModule.h"
#include "audio/pluginhost/vst2/CVSTPluginAdapter.h"
#include "audio/pluginhost/vst3/VST3Host.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;
namespace PH = Velk::Audio::PluginHost;

namespace {

// Module files below the folders: ".so" files (".vst3" bundles skipped), and
// ".vst3" bundles (not entered). Linked folders are followed, each folder once, as loading and
// relocation see them; each module is handed on as soon as it is found.
void ForEachModule(const std::vector<std::string>& folders, const std::string& extension,
                   const std::function<void(const std::string&)>& take)
{
    std::set<std::string> seen;
    PH::WalkFolders(folders, [&](const std::string& folder, const std::string& name, bool isFolder) {
        const std::string path = folder + "/" + name;
        // A VST3 bundle is one module of the other format, never a folder of VST2 ones.
        if (isFolder && extension != ".vst3" && fs::path(name).extension() == ".vst3")
            return PH::EWalk::Skip;
        if (fs::path(name).extension() != extension)
            return PH::EWalk::Enter;
        if (extension == ".vst3" || !isFolder)
            if (seen.insert(path).second)
                take(path);
        return extension == ".vst3" ? PH::EWalk::Skip : PH::EWalk::Enter;
    });
}

// A module that cannot be loaded is named with the reason and the listing goes on.
bool CheckModule(const std::string& listed, const std::string& file)
{
    const std::string reason = PH::CheckPluginModuleFile(file.c_str());
    if (reason.empty())
        return true;
    std::fprintf(stderr, "velk-host plugins: skipped '%s': %s\n", listed.c_str(), reason.c_str());
    return false;
}

int RunPlugins(bool vst2, bool vst3)
{
    // Plug-ins' own memory stays out of the sanitizer build's leak report.
    if (VelkHost::IsLeakCheckedBuild())
        PH::KeepPluginModulesMapped(true);
    int count = 0;
    // Each line goes out as it is found, so a module that ends the process
    // leaves the lines before it.
    const auto line = [&count](const char* format, const char* a, const char* b, const char* c) {
        std::printf(format, a, b, c);
        std::fflush(stdout);
        ++count;
    };
    if (vst2) {
        ForEachModule(PH::GetDefaultVSTFolders(), ".so", [&](const std::string& path) {
            if (!CheckModule(path, path))
                return;
            Velk::Audio::VSTHost::CVSTShellIterator shell(path.c_str());
            shell.First();
            if (shell.IsDone())
                std::fprintf(stderr, "velk-host plugins: skipped '%s': %s\n", path.c_str(),
                             PH::GetPluginModuleError().empty() ? "no VST2 plug-in in it"
                                                                : PH::GetPluginModuleError().c_str());
            for (; !shell.IsDone(); shell.Next())
                line("VST2\t%s\t%s\t%s\n", Velk::Audio::VSTHost::FormatVSTUniqueID(shell.GetCurrentUniqueID()).c_str(),
                     shell.GetCurrentName(), path.c_str());
        });
    }
    if (vst3) {
        ForEachModule(PH::GetDefaultVST3Folders(), ".vst3", [&](const std::string& path) {
            if (!CheckModule(path, Velk::Audio::VST3Host::ResolveVST3ModulePath(path.c_str())))
                return;
            Velk::Audio::VST3Host::CVST3ShellIterator shell(path.c_str());
            shell.First();
            if (shell.IsDone())
                std::fprintf(stderr, "velk-host plugins: skipped '%s': %s\n", path.c_str(),
                             PH::GetPluginModuleError().empty() ? "no VST3 audio class in it"
                                                                : PH::GetPluginModuleError().c_str());
            for (; !shell.IsDone(); shell.Next())
                line("VST3\t%s\t%s\t%s\n", shell.GetCurrentClassId().ToString().c_str(), shell.GetCurrentName(),
                     path.c_str());
        });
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
        "List the VST2 and VST3 plug-ins in the plug-in folders, one per line as each is found: format, "
        "identifier (a VST2 unique identifier as its four characters where printable, else a number; a VST3 "
        "class identifier), name, module. Linked folders are followed; the VST2 walk does not enter .vst3 bundles. A module that cannot be loaded (damaged, "
        "for another processor or word size) is named on standard error with the reason and skipped. "
        "VST_PATH and VST3_PATH (folders separated by ':') replace the default folders "
        "(~/.vst ~/.lxvst /usr/lib/vst /usr/lib/lxvst /usr/local/lib/vst /usr/local/lib/lxvst; "
        "~/.vst3 /usr/lib/vst3 /usr/local/lib/vst3). Listing loads each module.");
    command.add_option("--format", *only, "only this format")->check(CLI::IsMember({"vst2", "vst3"}));
    command.SetRun([only] { return RunPlugins(*only != "vst3", *only != "vst2"); });
}

} // namespace VelkHost
