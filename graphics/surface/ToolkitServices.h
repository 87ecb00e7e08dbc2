#pragma once

#include "platform/win32/WinDpi.h"
#include "platform/win32/WinTypes.h"

namespace Velk::Graphics {

// Services that the GUI toolkit owns and lends to the drawing layer: system
// cursors and the thread's DPI awareness. The toolkit fills them in when the
// library starts; until then each is null and its user does without.
struct CToolkitServices
{
    HCURSOR (*GetStandardCursor)(int kind) = nullptr;
    HCURSOR (*LoadCursorFile)(const char* path) = nullptr;
    // Returns the previous context, or null when the system has no such call.
    DPI_AWARENESS_CONTEXT (*SetThreadDpiAwarenessContext)(DPI_AWARENESS_CONTEXT) = nullptr;
};

const CToolkitServices& GetToolkitServices();
void SetToolkitServices(const CToolkitServices& services);

} // namespace Velk::Graphics
