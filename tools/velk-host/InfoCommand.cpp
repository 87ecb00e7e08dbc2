// velk-host info: the module and what it registered at start-up.
#include "CommandLine.h"
#include "Commands.h"
#include "Report.h"

#include "core/runtime/CObjectsFactory.h"
#include "core/shell/CModulePath.h"
#include "datamodel/objects/IConstProductInfo.h"
#include "audio/plugin/info/ProductIdentity.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>

namespace {

// Subsystems by the namespace of the classes they register; the longest
// matching prefix wins, and an unknown namespace is shown as it is.
const std::pair<const char*, const char*> kSubsystems[] = {
    {"Velk::Core", "core"},
    {"Velk::CoreUtilities", "core"},
    {"Velk::Containers", "core"},
    {"Velk::Runtime", "core"},
    {"Velk::System", "core"},
    {"Velk::Serialization", "core"},
    {"Velk::Math", "math"},
    {"Velk::DataModel", "datamodel"},
    {"Velk::DataModel::GUIWidgets", "widgets"},
    {"Velk::DataModel::Controls", "widgets"},
    {"Velk::Audio", "dsp"},
    {"Velk::Audio::Plugin", "plugin"},
    {"Velk::Audio::Plugin::GUI", "plugingui"},
    {"Velk::Audio::PluginHost", "pluginhost"},
    {"Velk::Graphics", "graphics"},
    {"Velk::GUI", "gui"},
    {"Velk::Layout", "gui"},
    {"Velk::AppEngine", "appengine"},
    {"Velk::Script", "script"},
    {"PluginsFilters", "network"},
};

// The namespace of the class a factory makes, from the factory's type:
// "Velk::Runtime::TObjectFactory<Velk::Math::TFunction<...>, Velk::Math::IFunction>"
// gives "Velk::Math"; a plain type ("char") gives "".
std::string ClassNamespace(const Velk::Runtime::IObjectFactory& factory)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(typeid(factory).name(), nullptr, nullptr, &status), std::free);
    if (status != 0 || !demangled)
        return std::string();
    const std::string type = demangled.get();
    const size_t open = type.find('<');
    if (open == std::string::npos)
        return std::string();
    const size_t end = type.find_first_of("<,>", open + 1);
    std::string name = type.substr(open + 1, end == std::string::npos ? std::string::npos : end - open - 1);
    const size_t scope = name.rfind("::");
    return scope == std::string::npos ? std::string() : name.substr(0, scope);
}

std::string SubsystemOf(const std::string& space)
{
    // Plain value types are registered by the core runtime.
    if (space.empty())
        return "core";
    const char* best = nullptr;
    size_t bestLength = 0;
    for (const auto& [prefix, subsystem] : kSubsystems) {
        const size_t length = std::strlen(prefix);
        const bool matches = space.compare(0, length, prefix) == 0 &&
                             (space.size() == length || space.compare(length, 2, "::") == 0);
        if (matches && length > bestLength) {
            best = subsystem;
            bestLength = length;
        }
    }
    return best ? best : space;
}

void PrintSummary(const std::vector<Velk::Runtime::SFactoryRegistration>& registrations)
{
    Velk::System::CModulePath module;
    module.FromAddress(nullptr);
    std::printf("module: %s\n", module.GetPath());
    if (const auto* product = Velk::DataModel::Objects::GetProductInfo())
        std::printf("product: %s %s (%s), %s\n", product->GetName(), product->GetVersion(), product->GetShortName(),
                    product->GetMakerName());
    std::map<std::string, int> counts;
    for (const auto& r : registrations)
        ++counts[SubsystemOf(ClassNamespace(*r.factory))];
    std::printf("registered classes: %zu\n", registrations.size());
    for (const auto& [subsystem, count] : counts)
        std::printf("  %-12s %d\n", subsystem.c_str(), count);
    std::printf("(velk-host info --classes lists them)\n");
}

void PrintClasses(const std::vector<Velk::Runtime::SFactoryRegistration>& registrations)
{
    const char* classHeader = "class id";
    const char* interfaceHeader = "interface id";
    int classWidth = static_cast<int>(std::strlen(classHeader));
    int interfaceWidth = static_cast<int>(std::strlen(interfaceHeader));
    for (const auto& r : registrations) {
        classWidth = std::max(classWidth, static_cast<int>(std::strlen(r.classId)));
        interfaceWidth = std::max(interfaceWidth, static_cast<int>(std::strlen(r.interfaceId)));
    }
    std::printf("Registered classes: %zu\n", registrations.size());
    std::printf("%-*s  %s\n", classWidth, classHeader, interfaceHeader);
    std::printf("%s  %s\n", std::string(size_t(classWidth), '-').c_str(), std::string(size_t(interfaceWidth), '-').c_str());
    for (const auto& r : registrations)
        std::printf("%-*s  %s\n", classWidth, r.classId, r.interfaceId);
}

int RunInfo(bool classes)
{
    const auto& registry = Velk::Runtime::CObjectsFactory::Instance();
    const auto registrations = registry.GetRegistrations();
    if (classes)
        PrintClasses(registrations);
    else
        PrintSummary(registrations);
    int status = VelkHost::kExitSuccess;
    for (const auto& refused : registry.GetRefusedStartupRegistrations()) {
        std::fprintf(stderr, "velk-host info: start-up registration refused: %s\n", refused.c_str());
        status = VelkHost::kExitFailure;
    }
    return status;
}

} // namespace

namespace VelkHost {

void RegisterInfoCommand(CLI::App& tool)
{
    auto classes = std::make_shared<bool>(false);
    CCommand& command = AddCommand(tool, "info",
                                   "Show the module, its version and how many classes each subsystem registered.");
    command.add_flag("--classes", *classes, "list every registered class (class id, interface id)");
    command.SetRun([classes] { return RunInfo(*classes); });
}

} // namespace VelkHost
