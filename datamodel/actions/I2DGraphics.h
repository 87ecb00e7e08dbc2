#pragma once

namespace Velk::Graphics {

// A drawable, as far as the data model needs it: actions keep one as their
// icon and destroy it when they own it. The graphics layer adds the drawing
// and size operations.
class I2DGraphics
{
public:
    virtual ~I2DGraphics() = default;
};

} // namespace Velk::Graphics
