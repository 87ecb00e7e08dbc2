// velk-host info: what the loaded module registered at start-up.
#include "Commands.h"

#include "core/runtime/CObjectsFactory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace VelkHost {

int RunInfo(int /*argc*/, char** /*argv*/)
{
    const auto& registry = Velk::Runtime::CObjectsFactory::Instance();
    const auto registrations = registry.GetRegistrations();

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
    std::printf("%s  %s\n", std::string(classWidth, '-').c_str(), std::string(interfaceWidth, '-').c_str());
    for (const auto& r : registrations)
        std::printf("%-*s  %s\n", classWidth, r.classId, r.interfaceId);

    int status = 0;
    for (const auto& refused : registry.GetRefusedStartupRegistrations()) {
        std::fprintf(stderr, "velk-host: start-up registration refused: %s\n", refused.c_str());
        status = 1;
    }
    return status;
}

} // namespace VelkHost
