#pragma once

// The unit step shared by the knob's wheel and keys: one visible position,
// or for a continuous parameter the fine factor over the pixel range.
namespace Velk::DataModel::GUIWidgets {

// A single position (or none at all in a range without positions) has no
// step: nothing divides by its count minus one.
inline double KnobUnitStep(double visiblePositions, double pixelRange, double fineFactor)
{
    if (visiblePositions > 1.0)
        return 1.0 / (visiblePositions - 1.0);
    if (visiblePositions > 0.0)
        return 0.0;
    return pixelRange != 0.0 ? fineFactor / pixelRange : 0.0;
}

} // namespace Velk::DataModel::GUIWidgets
