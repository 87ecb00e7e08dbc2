#pragma once

// Actions keep a drawable as their icon and delete it when they own it. The
// one drawable interface is the drawing layer's, above this one: only that
// layer sees its destructor, so it defines the deletion.
namespace Velk::Graphics {
class I2DGraphics;
}

namespace Velk::DataModel::Objects {

void DeleteActionIcon(Velk::Graphics::I2DGraphics* icon);

} // namespace Velk::DataModel::Objects
