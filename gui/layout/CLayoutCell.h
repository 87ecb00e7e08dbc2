#pragma once

// What every layout cell shares: sizes and their limits, visibility,
// scaling, offset, the two dirty marks, the update protocol, batched change
// events and the begin/end change bracket.
#include "core/events/CEventProvider.h"
#include "core/flags/IDirty.h"
#include "gui/layout/ILayoutCell.h"

namespace Velk::Layout {

class CLayoutCell : public virtual ILayoutCell
{
public:
    // A group's entry for one child: the child (null once destroyed through
    // the entry), the group's own copy of its options, and whether the group
    // destroys it.
    class CLayoutElement
    {
    public:
        CLayoutElement(ILayoutCell* cell, const CLayoutOptions& options, bool owned)
            : m_cell(cell), m_options(options), m_owned(owned ? 1 : 0)
        {
        }
        CLayoutElement(const CLayoutElement&) = delete;
        CLayoutElement& operator=(const CLayoutElement&) = delete;

        ILayoutCell* m_cell;
        CLayoutOptions m_options;
        int32_t m_owned;
        // The child's notification state while its group places it.
        bool m_notifying = false;
    };

    CLayoutCell() = default;
    ~CLayoutCell() override = default;
    CLayoutCell(const CLayoutCell&) = delete;
    CLayoutCell& operator=(const CLayoutCell&) = delete;

    // Own operations
    // The cell's size changed by itself: its parent lays out again.
    virtual void SizeChanged();
    // The cell must be placed again (its offset changed).
    virtual void PlacementChanged();
    // The cell's size must be recomputed; groups mark their cells too.
    virtual void MarkLayoutDirty() { m_layoutDirty.SetDirty(); }

    // IConst2DSize, I2DSize
    void GetSize(Velk::Core::C2DSize& size) const override { size = m_size; }
    Velk::Core::IEventProvider* GetSizeChangedEvent() override { return &m_sizeChanged; }
    // A proposed size: explicit dimensions stay, limits apply.
    void SetSize(const Velk::Core::C2DSize& size) override;
    // ILayoutCell
    void Refresh() override { SetOrigin(m_origin); }
    void SetOrigin(const Velk::Core::C2DDoublePoint& origin) override;
    void ApplyVisibility() override {}
    ILayoutCell* GetParent() override;
    void SetParent(IGroupLayoutCell* parent, ILayoutOptions* options) override;
    void Detach() override;
    void Show(bool show) override;
    bool IsShown() const override { return m_display; }
    bool IsVisible() const override;
    void SetScale(double scale) override;
    double GetScale() const override { return m_scale; }
    double GetGlobalScale() const override;
    void SetAutoUpdate(bool enable, bool updateNow) override;
    bool IsAutoUpdate() const override { return m_autoUpdate; }
    void Update() override;
    bool EnableNotifications(bool enable) override;
    void BeginLayoutChange() override;
    void EndLayoutChange() override;
    Velk::Core::C2DPoint GetPosition() const override { return m_position; }
    Velk::Core::IEventProvider* GetPositionChangedEvent() override { return &m_positionChanged; }
    void SetExplicitSize(const Velk::Core::C2DSize& size) override;
    void SetExplicitHeight(const Velk::Core::C2DSize& size) override;
    void SetExplicitWidth(const Velk::Core::C2DSize& size) override;
    void SetMaxSize(const Velk::Core::C2DSize& size) override;
    Velk::Core::C2DSize GetMaxSize() const override { return m_maxSize; }
    void SetMinSize(const Velk::Core::C2DSize& size) override;
    Velk::Core::C2DSize GetMinSize() const override { return m_minSize; }
    Velk::Core::C2DVector GetOffset() const override { return m_offset; }
    void SetOffset(const Velk::Core::C2DVector& offset) override;

    // Where the cell was last placed, in pixels of the widget that contains
    // it (its drawn size is its size times its global scale).
    const Velk::Core::C2DDoublePoint& GetOrigin() const { return m_origin; }
    bool IsLayoutDirty() const { return m_layoutDirty.IsDirty(); }
    bool IsPlacementDirty() const { return m_placementDirty.IsDirty(); }
    ILayoutOptions* GetOptions() const { return m_options; }

protected:
    // What every Place does first: false when the cell is not visible (its
    // content then goes to the origin); otherwise the origin and position
    // are stored and a new position is told.
    bool StorePlacement(const Velk::Core::C2DDoublePoint& origin, const Velk::Core::C2DPoint& position);
    void StorePosition(const Velk::Core::C2DPoint& position);
    Velk::Core::C2DSize Clamp(const Velk::Core::C2DSize& size) const;

    Velk::Core::CDirty m_layoutDirty{true};
    Velk::Core::CDirty m_placementDirty{false};
    Velk::Core::C2DVector m_offset;
    Velk::Core::C2DDoublePoint m_origin;
    Velk::Core::C2DPoint m_position;
    Velk::Core::C2DSize m_size;
    Velk::Core::C2DPoint m_notifiedPosition;
    Velk::Core::C2DSize m_notifiedSize;
    Velk::Core::CEventProvider m_sizeChanged;
    Velk::Core::CEventProvider m_positionChanged;
    bool m_notificationsEnabled = true;
    bool m_autoUpdate = true;
    bool m_savedAutoUpdate = false;
    int32_t m_changeNesting = 0;
    bool m_display = true;
    bool m_displayChanged = false;
    bool m_scaleChanged = false;
    double m_scale = 1.0;
    IGroupLayoutCell* m_parent = nullptr;
    ILayoutOptions* m_options = nullptr;
    bool m_explicitWidth = false;
    bool m_explicitHeight = false;
    bool m_sizeChangePending = false;
    Velk::Core::C2DSize m_maxSize{-1, -1};
    Velk::Core::C2DSize m_minSize{-1, -1};

private:
    // What the cell inherits from its ancestors, kept from the last time it
    // was asked: a placement asks at every cell, and asking up the whole
    // chain each time made the placement of a deep tree grow with the
    // square of its depth. Any change of a scale, a display flag or a
    // parent, in any tree, makes every kept copy stale.
    static void AncestryChanged();
    void Inherit() const;
    mutable uint64_t m_inheritedGeneration = 0;
    mutable double m_globalScale = 1.0;
    mutable bool m_visible = true;
};

} // namespace Velk::Layout
