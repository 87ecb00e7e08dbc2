#include "appengine/skinui/CModelDropTargetCapture.h"

namespace Velk::AppEngine {

namespace {

// Ends the capture when the scope ends, however it ends.
struct SCaptureEnd
{
    Velk::Core::CCapture& capture;
    bool armed = true;
    ~SCaptureEnd()
    {
        if (armed)
            capture.EndCapture();
    }
};

} // namespace

int CModelDropTargetCapture::DragEnter(Velk::System::IClipboard& data, const Velk::GUI::IMouseEvent& event,
                                       int allowed)
{
    BeginCapture();
    SCaptureEnd end{*this};
    const int operation = CDragDropTargetBase::DragEnter(data, event, allowed);
    end.armed = operation == Velk::GUI::kDragDropNone;
    return operation;
}

void CModelDropTargetCapture::DragLeave()
{
    SCaptureEnd end{*this};
    CDragDropTargetBase::DragLeave();
}

int CModelDropTargetCapture::QueryDrop(Velk::System::IClipboard& data, const Velk::GUI::IMouseEvent& event,
                                       int allowed)
{
    BeginCapture();
    SCaptureEnd end{*this};
    const int operation = CDragDropTargetBase::QueryDrop(data, event, allowed);
    end.armed = operation == Velk::GUI::kDragDropNone;
    return operation;
}

int CModelDropTargetCapture::Drop(Velk::System::IClipboard& data, const Velk::GUI::IMouseEvent& event, int allowed)
{
    BeginCapture();
    SCaptureEnd end{*this};
    return CDragDropTargetBase::Drop(data, event, allowed);
}

} // namespace Velk::AppEngine
