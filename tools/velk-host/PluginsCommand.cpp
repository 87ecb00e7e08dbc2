// velk-host plugins: lists the VST2 and VST3 plug-ins found in the plug-in
// folders (VST_PATH and VST3_PATH, colon-separated, replace the defaults).
#include "ChildProcess.h"
#include "CommandLine.h"
#include "Commands.h"

#include "audio/pluginhost/core/HostingUtilities.h"
#include "audio/pluginhost/module/PluginModule.h"
#include "audio/pluginhost/vst2/CVSTPluginAdapter.h"
#include "audio/pluginhost/vst3/VST3Host.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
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

// A folder named "*.vst3" is a VST3 bundle when it holds the module its
// layout names; one without it is a folder like any other, as `plugin` takes
// it (the bundles and modules inside it are what load from there).
bool HoldsItsModule(const std::string& folder)
{
    std::error_code error;
    return fs::is_regular_file(Velk::Audio::VST3Host::ResolveVST3ModulePath(folder.c_str()), error);
}

// Module files below the folders: ".so" files (VST3 bundles skipped), and
// ".vst3" bundles (not entered). Linked folders are followed, each folder once, as loading and
// relocation see them; each module is handed on as soon as it is found. A
// ".vst3" folder without its module is entered by both walks; `bare` gets
// those in which the VST3 walk found nothing.
void ForEachModule(const std::vector<std::string>& folders, const std::string& extension,
                   const std::function<void(const std::string&)>& take, std::vector<std::string>* bare = nullptr)
{
    std::set<std::string> seen;
    std::vector<std::string> entered;
    std::vector<std::string> taken;
    PH::WalkFolders(folders, [&](const std::string& folder, const std::string& name, bool isFolder) {
        const std::string path = folder + "/" + name;
        const bool bundleName = fs::path(name).extension() == ".vst3";
        if (isFolder && bundleName) {
            if (!HoldsItsModule(path)) {
                entered.push_back(path);
                return PH::EWalk::Enter;
            }
            // A VST3 bundle is one module of the other format, never a folder of VST2 ones.
            if (extension != ".vst3")
                return PH::EWalk::Skip;
        }
        if (fs::path(name).extension() != extension)
            return PH::EWalk::Enter;
        if (extension == ".vst3" || !isFolder)
            if (seen.insert(path).second) {
                taken.push_back(path);
                take(path);
            }
        return extension == ".vst3" ? PH::EWalk::Skip : PH::EWalk::Enter;
    });
    if (!bare)
        return;
    for (const std::string& folder : entered)
        if (std::none_of(taken.begin(), taken.end(),
                         [&](const std::string& path) { return path.rfind(folder + "/", 0) == 0; }))
            bare->push_back(folder);
}

// Modules that could not be examined: the listing is not whole.
int s_unexamined = 0;

// A module that cannot be loaded is named with the reason and the listing goes on.
bool CheckModule(const std::string& listed, const std::string& file)
{
    const std::string reason = PH::CheckPluginModuleFile(file.c_str());
    if (reason.empty())
        return true;
    std::fprintf(stderr, "velk-host plugins: skipped '%s': %s\n", listed.c_str(), reason.c_str());
    ++s_unexamined;
    return false;
}

// Longer than any module takes to tell what it holds.
constexpr int kExamineSeconds = 60;

// What the examining process found: listing lines, or why the module was
// skipped: it could not be examined (not loaded), or it holds no plug-in of
// the format (`empty`: the listing is whole without it).
struct SFindings
{
    std::vector<std::string> lines;
    std::string skipped;
    bool empty = false;
};

// A name as one field of a line: control characters would break the line.
std::string Field(const char* text)
{
    std::string out = text ? text : "";
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    return out;
}

// Examines one module in a process of its own, as `plugin` runs one: a module
// that crashes, ends the process or hangs in its entry function is named as
// failing, and the listing goes on. The child sends "L" lines to list, an "S"
// reason to skip the module ("N": it holds nothing to list) and "E" once
// done. Gives back the lines listed. Children run one at a time: what the
// last one left behind is ended before the next is made.
int Examine(const std::string& path, const std::function<void(SFindings&)>& examine)
{
    const VelkHost::SChildProcess child = VelkHost::ForkTiedChild(SIGKILL);
    if (child.pid < 0) {
        std::fprintf(stderr, "velk-host plugins: skipped '%s': no process to examine it in: %s\n", path.c_str(),
                     std::strerror(errno));
        ++s_unexamined;
        return 0;
    }
    if (child.pid == 0) {
        // What a module prints goes to standard error; the listing is the parent's.
        SFindings findings;
        try {
            examine(findings);
        } catch (...) {
            findings.skipped = "examining it failed";
        }
        for (const std::string& line : findings.lines)
            VelkHost::WriteLine(child.channel, "L" + line);
        if (!findings.skipped.empty())
            VelkHost::WriteLine(child.channel, (findings.empty ? "N" : "S") + findings.skipped);
        VelkHost::WriteLine(child.channel, "E");
        std::fflush(nullptr);
        _exit(0);
    }
    SFindings findings;
    bool complete = false;
    VelkHost::SChildProcess followed = child;
    const bool answered = VelkHost::FollowChild(followed, kExamineSeconds, [&](const std::string& record) {
        if (record.empty())
            return;
        if (record[0] == 'L')
            findings.lines.push_back(record.substr(1));
        else if (record[0] == 'S' || record[0] == 'N') {
            findings.skipped = record.substr(1);
            findings.empty = record[0] == 'N';
        }
        else if (record == "E")
            complete = true;
    });
    const int status = VelkHost::EndChild(child.pid);
    // What left the child's group came to velk-host when the child ended.
    VelkHost::EndAdoptedNow();
    std::string failure;
    if (!answered)
        failure = "it did not answer within " + std::to_string(kExamineSeconds) + " s";
    else if (WIFSIGNALED(status))
        failure = "the process examining it was ended by " + VelkHost::SignalText(WTERMSIG(status));
    else if (!complete || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        failure = "the process examining it ended with exit status " +
                  std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + " before it was done";
    if (!failure.empty()) {
        std::fprintf(stderr, "velk-host plugins: skipped '%s': %s\n", path.c_str(), failure.c_str());
        ++s_unexamined;
        return 0;
    }
    for (const std::string& line : findings.lines)
        std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    if (findings.empty) {
        std::fprintf(stderr, "velk-host plugins: no plug-in in '%s': %s\n", path.c_str(), findings.skipped.c_str());
    } else if (!findings.skipped.empty()) {
        std::fprintf(stderr, "velk-host plugins: skipped '%s': %s\n", path.c_str(), findings.skipped.c_str());
        ++s_unexamined;
    }
    return int(findings.lines.size());
}

// Lists the plug-ins of one module, as its shell iterator (TShell) finds them:
// a line of the format, the identifier `id` gives, the name and the module.
// The entry functions a module of a format exports; a library that loads
// and exports none of them holds no plug-in (a plug-in's shared core, a copied
// system library): it is named, and the listing is whole without it.
struct SEntries
{
    std::vector<const char*> names;
    const char* missing;
};

template <class TShell, class TId>
int ListModule(const std::string& path, const char* format, const char* none, const SEntries& entries, TId id)
{
    return Examine(path, [&](SFindings& findings) {
        // Held while the shell looks: loaded once.
        struct SHeld
        {
            HMODULE module;
            ~SHeld()
            {
                if (module)
                    PH::FreePluginModule(module);
            }
        } held {entries.names.empty() ? nullptr : PH::LoadPluginModule(path.c_str())};
        if (!entries.names.empty()) {
            if (!held.module) {
                findings.skipped = PH::GetPluginModuleError();
                if (findings.skipped.empty())
                    findings.skipped = "it could not be loaded";
                return;
            }
            if (std::none_of(entries.names.begin(), entries.names.end(),
                             [&](const char* name) { return PH::GetPluginModuleEntry(held.module, name) != nullptr; })) {
                findings.empty = true;
                findings.skipped = entries.missing;
                return;
            }
        }
        TShell shell(path.c_str());
        shell.First();
        if (shell.IsDone()) {
            findings.empty = PH::GetPluginModuleError().empty();
            findings.skipped = findings.empty ? none : PH::GetPluginModuleError();
        }
        for (; !shell.IsDone(); shell.Next())
            findings.lines.push_back(std::string(format) + "\t" + id(shell) + "\t" + Field(shell.GetCurrentName()) +
                                     "\t" + path);
    });
}

int RunPlugins(bool vst2, bool vst3)
{
    namespace VST2 = Velk::Audio::VSTHost;
    namespace VST3 = Velk::Audio::VST3Host;
    // Each module is examined in a process of its own, and each line goes out
    // as its module is done. What an examining child leaves comes to
    // velk-host, which ends it before the next child starts.
    VelkHost::AdoptOrphans();
    s_unexamined = 0;
    int found = 0;
    if (vst2) {
        const SEntries entries {{"VSTPluginMain", "main"},
                                "it exports neither \"VSTPluginMain\" nor \"main\": a library, not a VST 2.x plug-in"};
        ForEachModule(PH::GetDefaultVSTFolders(), ".so", [&](const std::string& path) {
            if (CheckModule(path, path))
                found += ListModule<VST2::CVSTShellIterator>(path, "VST2", "no VST2 plug-in in it", entries,
                                                             [](auto& shell) {
                                                                 return VST2::FormatVSTUniqueID(
                                                                     shell.GetCurrentUniqueID());
                                                             });
        });
    }
    if (vst3) {
        // The module's own entry (ModuleEntry) runs when the shell loads it first.
        const SEntries entries {{}, nullptr};
        std::vector<std::string> bare;
        ForEachModule(
            PH::GetDefaultVST3Folders(), ".vst3",
            [&](const std::string& path) {
                if (CheckModule(path, VST3::ResolveVST3ModulePath(path.c_str())))
                    found += ListModule<VST3::CVST3ShellIterator>(
                        path, "VST3", "no VST3 audio class in it", entries,
                        [](auto& shell) { return shell.GetCurrentClassId().ToString(); });
            },
            &bare);
        // A folder named as a bundle without its module, holding no bundle either.
        for (const std::string& folder : bare)
            std::fprintf(stderr, "velk-host plugins: no VST3 plug-in in '%s': it holds no module '%s'\n", folder.c_str(),
                         VST3::ResolveVST3ModulePath(folder.c_str()).c_str());
    }
    if (s_unexamined > 0) {
        std::fprintf(stderr, "%d plug-in%s found; %d module%s could not be examined (named above): the list is not whole\n",
                     found, found == 1 ? "" : "s", s_unexamined, s_unexamined == 1 ? "" : "s");
        return VelkHost::kExitFailure;
    }
    std::fprintf(stderr, "%d plug-in%s found\n", found, found == 1 ? "" : "s");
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
        "class identifier), name, module. Linked folders are followed; the VST2 walk does not enter .vst3 bundles, and "
        "a folder named *.vst3 without its module (Contents/<arch>-linux/<name>.so) is no bundle: both walks look "
        "inside it, as `plugin` loads from there. A module that cannot be loaded (damaged, "
        "for another processor or word size) is named on standard error with the reason and skipped. Each "
        "module is examined in a process of its own: one that crashes, ends that process or does not answer "
        "within 60 s is named on standard error as skipped with how it failed, and the listing goes on; "
        "what a module prints goes to standard error. Exit 1 when any module could not be examined (damaged, not "
        "loaded, crashed, ended or did not answer): the others are listed, but the list is not whole; a module that "
        "loads and holds no plug-in of the format (a library that exports no plug-in entry, such as a plug-in "
        "collection's shared core) is named once and does not count. "
        "VST_PATH and VST3_PATH (folders separated by ':') replace the default folders "
        "(~/.vst ~/.lxvst /usr/lib/vst /usr/lib/lxvst /usr/local/lib/vst /usr/local/lib/lxvst; "
        "~/.vst3 /usr/lib/vst3 /usr/local/lib/vst3). Listing loads each module.");
    command.add_option("--format", *only, "only this format")->check(CLI::IsMember({"vst2", "vst3"}));
    command.SetRun([only] { return RunPlugins(*only != "vst3", *only != "vst2"); });
}

} // namespace VelkHost
