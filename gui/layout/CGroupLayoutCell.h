#pragma once

// Groups: cells that arrange child cells in a row, a column or a stack,
// compute their size from their children, margins and spacing, share free
// space by flex, size children relatively, align them and wrap rows or
// columns onto several lines.
#include "core/events/TCommand.h"
#include "gui/layout/CLayoutCell.h"

#include <list>
#include <memory>
#include <vector>

namespace Velk::Layout {

// What every group has (also the table's base): margins, fixed size, inner
// alignment, content size and the child-size operations.
class CBaseGroupLayoutCell : public CLayoutCell, public virtual IGroupLayoutCell
{
public:
    CBaseGroupLayoutCell(const Velk::Core::C2DSize& fixedSize, int hMargin, int vMargin);
    ~CBaseGroupLayoutCell() override = default;

    // Own operations
    // Auto width and auto height together.
    virtual void SetAutoSize(bool autoSize);
    // Content width and height from the children; reset starts from their
    // natural sizes.
    virtual void ComputeContentSize(bool reset) = 0;
    // A child's size scaled by its own factor; with update its own size is
    // recomputed first and relative dimensions count as their minimum.
    virtual void ComputeChildSize(Velk::Core::C2DSize& out, const CLayoutElement& entry, bool update);

    // IGroupLayoutCell
    void SetAutoWidth(bool autoWidth) override;
    void SetAutoHeight(bool autoHeight) override;
    void SetFixedSize(const Velk::Core::C2DSize& size) override;
    void SetFixedWidth(int width) override;
    void SetFixedHeight(int height) override;
    void SetInternalAlign(const std::pair<int, int>& align) override;
    void SetInternalHAlign(int align) override;
    int GetInternalHAlign() const override { return m_innerHAlign; }
    void SetInternalVAlign(int align) override;
    int GetInternalVAlign() const override { return m_innerVAlign; }
    void SetHMargin(int margin) override;
    int GetHMargin() const override { return m_hMargin; }
    void SetVMargin(int margin) override;
    int GetVMargin() const override { return m_vMargin; }
    // ILayoutCell
    void UpdateSize() override;

    Velk::Core::C2DSize GetContentSize() const { return Velk::Core::C2DSize(m_contentWidth, m_contentHeight); }
    Velk::Core::C2DSize GetFixedSize() const { return Velk::Core::C2DSize(m_fixedWidth, m_fixedHeight); }

    // The space a child takes: its size times its own scale, rounded.
    static Velk::Core::C2DSize ScaledSize(ILayoutCell& child);
    // Sets a child to a scaled size (divided by its scale; (0, 0) at a scale
    // of 0 or less).
    static void SetScaledSize(ILayoutCell& child, const Velk::Core::C2DSize& size);

protected:
    // Where a child at a position of the inner area has its content.
    Velk::Core::C2DDoublePoint ChildOrigin(const Velk::Core::C2DPoint& position) const;
    // Adopts a new entry's cell and listens to its options.
    ILayoutOptions* Adopt(CLayoutElement& entry);
    // Lets go of an entry's cell: destroyed when owned (and asked), told it
    // has no parent otherwise.
    void Release(CLayoutElement& entry, bool destroy);
    void OnOptionsChanged() { Update(); }
    static void MarkCellDirty(ILayoutCell* cell);

    Velk::Core::TCommand<CBaseGroupLayoutCell> m_optionsListener;
    int32_t m_hMargin;
    int32_t m_vMargin;
    int32_t m_fixedWidth = 0;
    int32_t m_fixedHeight = 0;
    int32_t m_innerHAlign = 0;
    int32_t m_innerVAlign = 0;
    bool m_autoWidth = true;
    bool m_autoHeight = true;
    int32_t m_contentWidth = 0;
    int32_t m_contentHeight = 0;
};

// The row, column and stack.
class CGroupLayoutCell : public CBaseGroupLayoutCell
{
public:
    CGroupLayoutCell(int fixedWidth, int fixedHeight, int hMargin, int vMargin, int spacing, ELayoutType type);
    CGroupLayoutCell(const Velk::Core::C2DSize& fixedSize, int hMargin, int vMargin, int spacing, ELayoutType type);
    ~CGroupLayoutCell() override;

    void SetLayoutType(ELayoutType type);
    ELayoutType GetLayoutType() const { return m_type; }
    void SetSpacing(int spacing);
    int GetSpacing() const { return m_spacing; }
    void SetReflow(bool reflow);
    bool GetReflow() const { return m_reflow; }
    void SetFlip(bool flip);
    void SetSpacingFlex(double flex);

    // IGroupLayoutCell
    ILayoutOptions* AddCell(ILayoutCell* cell, const CLayoutOptions& options, bool owned) override;
    void RemoveCell(ILayoutCell* cell, bool destroy) override;
    void SetInsertionPoint(ILayoutCell* after) override;
    ILayoutCell* GetInsertionPoint() override;
    // ILayoutCell
    void Clear() override;
    void ApplyVisibility() override;
    void SetAutoUpdate(bool enable, bool updateNow) override;
    bool EnableNotifications(bool enable) override;
    void Place(const Velk::Core::C2DDoublePoint& origin, const Velk::Core::C2DPoint& position) override;
    // CLayoutCell
    void MarkLayoutDirty() override;
    // CBaseGroupLayoutCell
    void ComputeContentSize(bool reset) override;

    double GetEffectiveSpacing() const { return m_effectiveSpacing; }
    size_t GetCellCount() const { return m_entries.size(); }

private:
    using Entries = std::list<CLayoutElement>;

    // Every entry in the order of computations and placement (reverse when
    // flipped).
    template <class F>
    void Walk(F f);
    void ComputeLine(bool vertical, bool reset);
    void ComputeReflow(bool vertical, bool reset);
    void ComputeStack(bool reset);
    void Flex(double flexSum, bool& changed);
    void PlaceLine(bool vertical);
    void PlaceStack();
    void PlaceReflow(bool vertical);

    Entries m_entries;
    Entries::iterator m_insertion;
    int32_t m_spacing;
    double m_spacingFlex = 0.0;
    double m_effectiveSpacing;
    ELayoutType m_type;
    bool m_reflow = false;
    bool m_flip = false;
    // Stack flex given since the last reset, and for which inner size.
    bool m_stackFlexed = false;
    Velk::Core::C2DSize m_stackFlexInner;
};

} // namespace Velk::Layout
