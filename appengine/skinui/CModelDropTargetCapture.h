#pragma once

// The drop target of a skin widget: the toolkit's target bracketed by a
// capture, held while an acceptable drag hovers and for the drop itself.
#include "datamodel/capture/CCapture.h"
#include "gui/dragdrop/DragDropBases.h"

namespace Velk::AppEngine {

class CModelDropTargetCapture : public Velk::Core::CCapture, public Velk::GUI::CDragDropTargetBase
{
public:
    int DragEnter(Velk::System::IClipboard& data, const Velk::GUI::IMouseEvent& event, int allowed) override;
    void DragLeave() override;
    int QueryDrop(Velk::System::IClipboard& data, const Velk::GUI::IMouseEvent& event, int allowed) override;
    int Drop(Velk::System::IClipboard& data, const Velk::GUI::IMouseEvent& event, int allowed) override;
};

} // namespace Velk::AppEngine
