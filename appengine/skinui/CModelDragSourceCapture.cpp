#include "appengine/skinui/CModelDragSourceCapture.h"

namespace Velk::AppEngine {

int CModelDragSourceCapture::BeginDrag(const Velk::Core::C2DPoint& start, const Velk::GUI::IMouseEvent& event)
{
    BeginCapture();
    const int allowed = CDragDropSourceBase::BeginDrag(start, event);
    if (allowed == Velk::GUI::kDragDropNone)
        EndCapture();
    return allowed;
}

void CModelDragSourceCapture::EndDrag(int operation)
{
    // The capture ends even when a move command throws.
    struct SEnd
    {
        CCapture& capture;
        ~SEnd() { capture.EndCapture(); }
    } end{*this};
    CDragDropSourceBase::EndDrag(operation);
}

} // namespace Velk::AppEngine
