#pragma once

// Data by named clipboard formats, for copy and paste and for drag and drop:
// providers write it into a clipboard, receivers read it back; sources and
// targets are what widgets register for dragging.
#include "core/clipboard/IClipboard.h"
#include "core/containers/IConstValueIterator.h"
#include "core/geometry/C2DPoint.h"

namespace Velk::Graphics {
class I2DGraphics;
}

namespace Velk::GUI {

class IMouseEvent;

// Equal to the OLE drop effects; sets of them are bit sets.
enum DragDropOperation { kDragDropNone = 0, kDragDropCopy = 1, kDragDropMove = 2, kDragDropLink = 4 };

using FormatNamesIterator = Velk::Containers::IConstValueIterator<const char*>;

class IClipboardDataProvider
{
public:
    // The format names it can write (the caller's iterator).
    virtual FormatNamesIterator* BuildSupportedTypesIterator() = 0;
    virtual bool SaveDataForType(Velk::System::IClipboard& clipboard, const char* formatName) = 0;
    virtual ~IClipboardDataProvider() = default;
};

class IClipboardDataReceiver
{
public:
    virtual FormatNamesIterator* BuildSupportedTypesIterator() = 0;
    virtual bool CanLoadData(Velk::System::IClipboard& clipboard) = 0;
    virtual bool LoadData(Velk::System::IClipboard& clipboard) = 0;
    virtual ~IClipboardDataReceiver() = default;
};

// Points are in the widget's logical coordinates.
class IDragDropSource : public virtual IClipboardDataProvider
{
public:
    virtual bool CanStartDrag(const Velk::Core::C2DPoint& point) = 0;
    virtual Velk::Graphics::I2DGraphics* GetDragImage() = 0;
    virtual void GetDragImageOrigin(Velk::Core::C2DPoint& origin) = 0;
    virtual bool SupportsType(const char* formatName) = 0;
    // The allowed operations.
    virtual int BeginDrag(const Velk::Core::C2DPoint& start, const IMouseEvent& event) = 0;
    // True when the source set the cursor itself.
    virtual bool GiveFeedback(int operation) = 0;
    virtual void EndDrag(int operation) = 0;
};

class IDragDropTarget
{
public:
    virtual bool HitTest(const Velk::Core::C2DPoint& point) = 0;
    virtual FormatNamesIterator* BuildSupportedTypesIterator() = 0;
    virtual int DragEnter(Velk::System::IClipboard& data, const IMouseEvent& event, int allowed) = 0;
    virtual int DragOver(Velk::System::IClipboard& data, const IMouseEvent& event, int allowed) = 0;
    virtual void DragLeave() = 0;
    virtual int QueryDrop(Velk::System::IClipboard& data, const IMouseEvent& event, int allowed) = 0;
    virtual int Drop(Velk::System::IClipboard& data, const IMouseEvent& event, int allowed) = 0;
    virtual ~IDragDropTarget() = default;
};

// Copy with Control, link with Alt, else move, copy or link, as allowed.
int ChooseOperation(const IMouseEvent& event, int allowed);

} // namespace Velk::GUI
