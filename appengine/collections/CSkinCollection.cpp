#include "appengine/collections/CSkinCollection.h"

namespace Velk::AppEngine {

void CSkinCollection::SetCount(int32_t count)
{
    SetTargetCount(ClampCount(count));
    Update();
}

} // namespace Velk::AppEngine
