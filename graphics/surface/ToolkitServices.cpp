#include "graphics/surface/ToolkitServices.h"

namespace Velk::Graphics {

namespace {

CToolkitServices& Services()
{
    static CToolkitServices services;
    return services;
}

} // namespace

const CToolkitServices& GetToolkitServices()
{
    return Services();
}

void SetToolkitServices(const CToolkitServices& services)
{
    Services() = services;
}

} // namespace Velk::Graphics
