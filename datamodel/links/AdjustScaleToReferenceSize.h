#pragma once

namespace Velk::Graphics {

// The scale at which a shared bitmap is fetched so that an image of w x h
// scaled by `scale` has the same rounded size as the reference W x H scaled by
// `referenceScale`. A reference with a zero side leaves the scale unchanged.
double AdjustScaleToReferenceSize(double scale, double referenceScale, int width, int height, int referenceWidth,
                                  int referenceHeight);

} // namespace Velk::Graphics
