#pragma once

// The drag source of a skin widget: the toolkit's source bracketed by a
// capture, so that the skin sees each drag begin and end.
#include "datamodel/capture/CCapture.h"
#include "gui/dragdrop/DragDropBases.h"

namespace Velk::AppEngine {

class CModelDragSourceCapture : public Velk::GUI::CDragDropSourceBase, public Velk::Core::CCapture
{
public:
    int BeginDrag(const Velk::Core::C2DPoint& start, const Velk::GUI::IMouseEvent& event) override;
    void EndDrag(int operation) override;
};

} // namespace Velk::AppEngine
