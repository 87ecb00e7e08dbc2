#include "datamodel/actions/ActionIcon.h"
#include "graphics/drawers/I2DGraphics.h"

namespace Velk::DataModel::Objects {

void DeleteActionIcon(Velk::Graphics::I2DGraphics* icon)
{
    delete icon;
}

} // namespace Velk::DataModel::Objects
