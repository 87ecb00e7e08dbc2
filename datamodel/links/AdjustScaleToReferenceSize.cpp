#include "datamodel/links/AdjustScaleToReferenceSize.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>

namespace Velk::Graphics {

namespace {

// Halves away from zero.
int64_t RoundProduct(double product)
{
    return static_cast<int64_t>(product >= 0.0 ? product + 0.5 : product - 0.5);
}

} // namespace

double AdjustScaleToReferenceSize(double scale, double referenceScale, int width, int height, int referenceWidth,
                                  int referenceHeight)
{
    if (referenceWidth == 0 || referenceHeight == 0)
        return scale;
    // Products beyond the integer range have no rounded size to match.
    const double limit = 9.0e18;
    for (double product : {referenceWidth * referenceScale, referenceHeight * referenceScale, width * scale,
                           height * scale}) {
        if (!(std::fabs(product) < limit))
            return scale;
    }
    const int64_t rW = RoundProduct(referenceWidth * referenceScale);
    const int64_t rH = RoundProduct(referenceHeight * referenceScale);
    const int64_t rw = RoundProduct(width * scale);
    const int64_t rh = RoundProduct(height * scale);
    if (rW == rw && rH == rh)
        return scale;
    // A zero-sized image cannot be matched: keep the scale.
    if (width > height)
        return width != 0 ? static_cast<double>(rW) / width : scale;
    return height != 0 ? static_cast<double>(rH) / height : scale;
}

} // namespace Velk::Graphics
