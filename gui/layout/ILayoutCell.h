#pragma once

// Layout cells: nodes of a tree whose inner nodes are groups (rows, columns,
// stacks, tables) and whose leaves carry widgets. A cell is told its place
// by its parent and tells its parent when its own size changed. Sizes and
// positions are in the cell's own, unscaled units; origins are in pixels of
// the widget that contains the cell, after every scale factor on the way.
#include "core/geometry/C2DDoublePoint.h"
#include "core/geometry/C2DPoint.h"
#include "core/geometry/C2DVector.h"
#include "graphics/drawers/I2DGraphics.h"
#include "gui/layout/CLayoutOptions.h"

#include <utility>

namespace Velk::Layout {

class IGroupLayoutCell;

enum ELayoutType : int32_t { kLayoutHorizontal = 0, kLayoutVertical = 1, kLayoutStack = 2 };

class ILayoutCell : public virtual Velk::Graphics::I2DSize
{
public:
    // A group removes all its children.
    virtual void Clear() = 0;
    // SetOrigin with the stored origin.
    virtual void Refresh() = 0;
    // UpdateSize, then Place at the origin and position (0, 0).
    virtual void SetOrigin(const Velk::Core::C2DDoublePoint& origin) = 0;
    // Recomputes the cell's own size when it is dirty.
    virtual void UpdateSize() = 0;
    // Passes the visibility down to the widgets.
    virtual void ApplyVisibility() = 0;
    // The content at the origin; the position is the cell's place in its
    // parent's inner area.
    virtual void Place(const Velk::Core::C2DDoublePoint& origin, const Velk::Core::C2DPoint& position) = 0;
    virtual ILayoutCell* GetParent() = 0;
    // Called by the group that adopts the cell, with the options of its entry.
    virtual void SetParent(IGroupLayoutCell* parent, ILayoutOptions* options) = 0;
    virtual void Detach() = 0;
    virtual void Show(bool show) = 0;
    virtual bool IsShown() const = 0;
    // Shown, and the parent visible.
    virtual bool IsVisible() const = 0;
    virtual void SetScale(double scale) = 0;
    virtual double GetScale() const = 0;
    // Own scale factor times the parent's global one.
    virtual double GetGlobalScale() const = 0;
    virtual void SetAutoUpdate(bool enable, bool updateNow) = 0;
    virtual bool IsAutoUpdate() const = 0;
    // The request every change ends in: recompute, and climb to the first
    // cell whose own size stays the same.
    virtual void Update() = 0;
    // Returns the previous state; switching on tells what changed meanwhile.
    virtual bool EnableNotifications(bool enable) = 0;
    // Changes between a Begin and its End only mark cells dirty; the
    // outermost End updates once.
    virtual void BeginLayoutChange() = 0;
    virtual void EndLayoutChange() = 0;
    virtual Velk::Core::C2DPoint GetPosition() const = 0;
    virtual Velk::Core::IEventProvider* GetPositionChangedEvent() = 0;
    // Explicit dimensions are kept against proposed sizes.
    virtual void SetExplicitSize(const Velk::Core::C2DSize& size) = 0;
    virtual void SetExplicitHeight(const Velk::Core::C2DSize& size) = 0;
    virtual void SetExplicitWidth(const Velk::Core::C2DSize& size) = 0;
    // A negative component means no limit.
    virtual void SetMaxSize(const Velk::Core::C2DSize& size) = 0;
    virtual Velk::Core::C2DSize GetMaxSize() const = 0;
    virtual void SetMinSize(const Velk::Core::C2DSize& size) = 0;
    virtual Velk::Core::C2DSize GetMinSize() const = 0;
    // A shift of the cell's content.
    virtual Velk::Core::C2DVector GetOffset() const = 0;
    virtual void SetOffset(const Velk::Core::C2DVector& offset) = 0;
};

class CLayoutOptions;

class IGroupLayoutCell : public virtual ILayoutCell
{
public:
    // The entry's own copy of the options, or null when nothing was added.
    virtual ILayoutOptions* AddCell(ILayoutCell* cell, const CLayoutOptions& options, bool owned) = 0;
    virtual void RemoveCell(ILayoutCell* cell, bool destroy) = 0;
    virtual void SetInsertionPoint(ILayoutCell* after) = 0;
    virtual ILayoutCell* GetInsertionPoint() = 0;
    virtual void SetAutoWidth(bool autoWidth) = 0;
    virtual void SetAutoHeight(bool autoHeight) = 0;
    virtual void SetFixedSize(const Velk::Core::C2DSize& size) = 0;
    virtual void SetFixedWidth(int width) = 0;
    virtual void SetFixedHeight(int height) = 0;
    // Where the content block sits when the group is larger: 0, 1, 2 as the
    // alignments.
    virtual void SetInternalAlign(const std::pair<int, int>& align) = 0;
    virtual void SetInternalHAlign(int align) = 0;
    virtual int GetInternalHAlign() const = 0;
    virtual void SetInternalVAlign(int align) = 0;
    virtual int GetInternalVAlign() const = 0;
    virtual void SetHMargin(int margin) = 0;
    virtual int GetHMargin() const = 0;
    virtual void SetVMargin(int margin) = 0;
    virtual int GetVMargin() const = 0;
};

} // namespace Velk::Layout
