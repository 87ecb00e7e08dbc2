#include "gui/layout/CGroupLayoutCell.h"

#include "graphics/surface/Rounding.h"
#include "gui/layout/LayoutAxis.h"

#include <algorithm>

namespace Velk::Layout {

using Velk::Core::C2DDoublePoint;
using Velk::Core::C2DPoint;
using Velk::Core::C2DSize;

// CBaseGroupLayoutCell

CBaseGroupLayoutCell::CBaseGroupLayoutCell(const C2DSize& fixedSize, int hMargin, int vMargin)
    : m_optionsListener(this, &CBaseGroupLayoutCell::OnOptionsChanged), m_hMargin(hMargin), m_vMargin(vMargin),
      m_fixedWidth(fixedSize.width), m_fixedHeight(fixedSize.height)
{
}

void CBaseGroupLayoutCell::SetAutoSize(bool autoSize)
{
    if (autoSize == m_autoWidth && autoSize == m_autoHeight)
        return;
    m_autoWidth = autoSize;
    m_autoHeight = autoSize;
    Update();
}

void CBaseGroupLayoutCell::SetAutoWidth(bool autoWidth)
{
    if (autoWidth == m_autoWidth)
        return;
    m_autoWidth = autoWidth;
    Update();
}

void CBaseGroupLayoutCell::SetAutoHeight(bool autoHeight)
{
    if (autoHeight == m_autoHeight)
        return;
    m_autoHeight = autoHeight;
    Update();
}

void CBaseGroupLayoutCell::SetFixedSize(const C2DSize& size)
{
    if (size.width == m_fixedWidth && size.height == m_fixedHeight)
        return;
    m_fixedWidth = size.width;
    m_fixedHeight = size.height;
    Update();
}

void CBaseGroupLayoutCell::SetFixedWidth(int width)
{
    if (width == m_fixedWidth)
        return;
    m_fixedWidth = width;
    Update();
}

void CBaseGroupLayoutCell::SetFixedHeight(int height)
{
    if (height == m_fixedHeight)
        return;
    m_fixedHeight = height;
    Update();
}

void CBaseGroupLayoutCell::SetInternalAlign(const std::pair<int, int>& align)
{
    if (align.first == m_innerHAlign && align.second == m_innerVAlign)
        return;
    m_innerHAlign = align.first;
    m_innerVAlign = align.second;
    Update();
}

void CBaseGroupLayoutCell::SetInternalHAlign(int align)
{
    if (align == m_innerHAlign)
        return;
    m_innerHAlign = align;
    Update();
}

void CBaseGroupLayoutCell::SetInternalVAlign(int align)
{
    if (align == m_innerVAlign)
        return;
    m_innerVAlign = align;
    Update();
}

void CBaseGroupLayoutCell::SetHMargin(int margin)
{
    if (margin == m_hMargin)
        return;
    m_hMargin = margin;
    Update();
}

void CBaseGroupLayoutCell::SetVMargin(int margin)
{
    if (margin == m_vMargin)
        return;
    m_vMargin = margin;
    Update();
}

C2DSize CBaseGroupLayoutCell::ScaledSize(ILayoutCell& child)
{
    C2DSize size;
    child.GetSize(size);
    const double scale = child.GetScale();
    return C2DSize(RoundToInt(size.width * scale), RoundToInt(size.height * scale));
}

void CBaseGroupLayoutCell::SetScaledSize(ILayoutCell& child, const C2DSize& size)
{
    const double scale = child.GetScale();
    if (scale <= 0.0)
        child.SetSize(C2DSize());
    else
        child.SetSize(C2DSize(RoundToInt(size.width / scale), RoundToInt(size.height / scale)));
}

void CBaseGroupLayoutCell::ComputeChildSize(C2DSize& out, const CLayoutElement& entry, bool update)
{
    ILayoutCell& child = *entry.m_cell;
    if (update)
        child.UpdateSize();
    C2DSize size;
    child.GetSize(size);
    if (update) {
        // A relative dimension is the parent's to give: only its minimum counts.
        const C2DSize minimum = child.GetMinSize();
        if (entry.m_options.RelativeWidth() >= 0.0)
            size.width = std::max(minimum.width, 0);
        if (entry.m_options.RelativeHeight() >= 0.0)
            size.height = std::max(minimum.height, 0);
    }
    const double scale = child.GetScale();
    out = C2DSize(RoundToInt(size.width * scale), RoundToInt(size.height * scale));
}

C2DDoublePoint CBaseGroupLayoutCell::ChildOrigin(const C2DPoint& position) const
{
    const double g = GetGlobalScale();
    const double k = m_scale != 0.0 ? g / m_scale : 1.0;
    return C2DDoublePoint(m_origin.x + m_offset.x * k + (position.x + m_hMargin) * g,
                          m_origin.y + m_offset.y * k + (position.y + m_vMargin) * g);
}

void CBaseGroupLayoutCell::UpdateSize()
{
    if (!m_layoutDirty.IsDirty())
        return;
    ComputeContentSize(true);
    SetSize(C2DSize(m_autoWidth ? m_contentWidth : m_fixedWidth, m_autoHeight ? m_contentHeight : m_fixedHeight));
    m_layoutDirty.ResetDirty();
}

ILayoutOptions* CBaseGroupLayoutCell::Adopt(CLayoutElement& entry)
{
    entry.m_cell->SetParent(this, &entry.m_options);
    Update();
    entry.m_options.GetChangedEvent()->AddListener(&m_optionsListener);
    return &entry.m_options;
}

void CBaseGroupLayoutCell::Release(CLayoutElement& entry, bool destroy)
{
    entry.m_options.GetChangedEvent()->RemoveListener(&m_optionsListener);
    if (!entry.m_cell)
        return;
    if (entry.m_owned == 1 && destroy) {
        delete entry.m_cell;
        entry.m_cell = nullptr;
    } else {
        // A cell that lives on keeps no pointer into the entry that goes.
        entry.m_cell->SetParent(nullptr, nullptr);
    }
}

void CBaseGroupLayoutCell::MarkCellDirty(ILayoutCell* cell)
{
    if (auto* layoutCell = dynamic_cast<CLayoutCell*>(cell))
        layoutCell->MarkLayoutDirty();
}

// CGroupLayoutCell

CGroupLayoutCell::CGroupLayoutCell(int fixedWidth, int fixedHeight, int hMargin, int vMargin, int spacing,
                                   ELayoutType type)
    : CGroupLayoutCell(C2DSize(fixedWidth, fixedHeight), hMargin, vMargin, spacing, type)
{
}

CGroupLayoutCell::CGroupLayoutCell(const C2DSize& fixedSize, int hMargin, int vMargin, int spacing, ELayoutType type)
    : CBaseGroupLayoutCell(fixedSize, hMargin, vMargin), m_insertion(m_entries.end()), m_spacing(spacing),
      m_effectiveSpacing(spacing), m_type(type)
{
}

CGroupLayoutCell::~CGroupLayoutCell()
{
    for (CLayoutElement& entry : m_entries)
        Release(entry, true);
}

template <class F>
void CGroupLayoutCell::Walk(F f)
{
    if (m_flip) {
        for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it)
            if (it->m_cell)
                f(*it);
    } else {
        for (CLayoutElement& entry : m_entries)
            if (entry.m_cell)
                f(entry);
    }
}

void CGroupLayoutCell::SetLayoutType(ELayoutType type)
{
    if (type == m_type)
        return;
    m_type = type;
    Update();
}

void CGroupLayoutCell::SetSpacing(int spacing)
{
    if (spacing == m_spacing)
        return;
    m_spacing = spacing;
    Update();
}

void CGroupLayoutCell::SetReflow(bool reflow)
{
    if (reflow == m_reflow)
        return;
    m_reflow = reflow;
    Update();
}

void CGroupLayoutCell::SetFlip(bool flip)
{
    if (flip == m_flip)
        return;
    m_flip = flip;
    Update();
}

void CGroupLayoutCell::SetSpacingFlex(double flex)
{
    if (flex == m_spacingFlex)
        return;
    m_spacingFlex = flex;
    Update();
}

ILayoutOptions* CGroupLayoutCell::AddCell(ILayoutCell* cell, const CLayoutOptions& options, bool owned)
{
    if (!cell)
        return nullptr;
    const auto entry = m_entries.emplace(m_insertion, cell, options, owned);
    return Adopt(*entry);
}

void CGroupLayoutCell::RemoveCell(ILayoutCell* cell, bool destroy)
{
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                    [cell](const CLayoutElement& entry) { return entry.m_cell == cell; });
    if (found == m_entries.end() || !cell) {
        m_insertion = m_entries.end();
        return;
    }
    Release(*found, destroy);
    m_entries.erase(found);
    m_insertion = m_entries.end();
    Update();
}

void CGroupLayoutCell::SetInsertionPoint(ILayoutCell* after)
{
    if (after == GetInsertionPoint())
        return;
    if (!after) {
        m_insertion = m_entries.begin();
        return;
    }
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                    [after](const CLayoutElement& entry) { return entry.m_cell == after; });
    m_insertion = found == m_entries.end() ? m_entries.end() : std::next(found);
}

ILayoutCell* CGroupLayoutCell::GetInsertionPoint()
{
    if (m_insertion == m_entries.begin())
        return nullptr;
    return std::prev(m_insertion)->m_cell;
}

void CGroupLayoutCell::Clear()
{
    for (CLayoutElement& entry : m_entries) {
        if (entry.m_cell)
            entry.m_cell->Clear();
        Release(entry, true);
    }
    m_entries.clear();
    m_insertion = m_entries.end();
    Update();
}

void CGroupLayoutCell::ApplyVisibility()
{
    for (CLayoutElement& entry : m_entries)
        if (entry.m_cell)
            entry.m_cell->ApplyVisibility();
    CBaseGroupLayoutCell::ApplyVisibility();
}

void CGroupLayoutCell::SetAutoUpdate(bool enable, bool updateNow)
{
    for (CLayoutElement& entry : m_entries)
        if (entry.m_cell)
            entry.m_cell->SetAutoUpdate(enable, false);
    CBaseGroupLayoutCell::SetAutoUpdate(enable, updateNow);
}

bool CGroupLayoutCell::EnableNotifications(bool enable)
{
    // Children follow their group: one that is switched already needs no
    // walk below it. Every update switches its own cell and, climbing, each
    // cell above: walking each one's whole tree again made an update of a
    // deep tree grow with its depth times its size.
    if (enable == m_notificationsEnabled)
        return enable;
    for (CLayoutElement& entry : m_entries)
        if (entry.m_cell)
            entry.m_cell->EnableNotifications(enable);
    return CBaseGroupLayoutCell::EnableNotifications(enable);
}

void CGroupLayoutCell::MarkLayoutDirty()
{
    CBaseGroupLayoutCell::MarkLayoutDirty();
    for (CLayoutElement& entry : m_entries)
        MarkCellDirty(entry.m_cell);
}

// Content size

void CGroupLayoutCell::ComputeContentSize(bool reset)
{
    if (reset) {
        m_effectiveSpacing = m_spacing;
        m_stackFlexed = false;
    }
    switch (m_type) {
    case kLayoutHorizontal:
    case kLayoutVertical: {
        const bool vertical = m_type == kLayoutVertical;
        if (m_reflow)
            ComputeReflow(vertical, reset);
        else
            ComputeLine(vertical, reset);
        break;
    }
    case kLayoutStack: ComputeStack(reset); break;
    default: break;
    }
}

void CGroupLayoutCell::ComputeLine(bool vertical, bool reset)
{
    const CAxis axis(vertical);
    const int32_t mainMargin = axis.Main(m_hMargin, m_vMargin);
    const int32_t crossMargin = axis.Cross(m_hMargin, m_vMargin);
    int32_t length = mainMargin;
    int32_t widest = 0;
    double residual = 0.0;
    int32_t lastGap = 0;
    bool any = false;
    Walk([&](CLayoutElement& entry) {
        if (!entry.m_cell->IsShown())
            return;
        C2DSize s;
        ComputeChildSize(s, entry, reset);
        const CAxisOptions options(entry.m_options, axis);
        length = options.hasMainPosition ? options.mainPosition + axis.Main(s) : length + axis.Main(s);
        const double gap = m_effectiveSpacing + residual;
        lastGap = RoundToInt(gap);
        length += lastGap;
        residual = gap - lastGap;
        any = true;
        const int32_t need = options.hasCrossPosition ? options.crossPosition + axis.Cross(s) + crossMargin
                                                      : axis.Cross(s) + 2 * crossMargin;
        widest = std::max(widest, need);
    });
    if (any)
        length -= lastGap;
    length += mainMargin;
    axis.SetContent(m_contentWidth, m_contentHeight, length, widest);
}

void CGroupLayoutCell::ComputeReflow(bool vertical, bool reset)
{
    const CAxis axis(vertical);
    const int32_t mainMargin = axis.Main(m_hMargin, m_vMargin);
    const int32_t crossMargin = axis.Cross(m_hMargin, m_vMargin);
    // Where the lines wrap.
    int32_t wrap;
    const bool autoMain = axis.Main(m_autoWidth, m_autoHeight);
    const bool explicitMain = axis.Main(m_explicitWidth, m_explicitHeight);
    if (!autoMain && !explicitMain) {
        const bool relative =
            m_options && axis.Main(m_options->GetRelativeWidth(), m_options->GetRelativeHeight()) >= 0.0f;
        wrap = relative ? axis.Main(m_size) : axis.Main(m_fixedWidth, m_fixedHeight);
    } else {
        const int32_t maximum = axis.Main(m_maxSize);
        wrap = maximum >= 0 ? maximum : axis.Main(m_size);
    }
    const int32_t available = wrap - 2 * mainMargin;
    int32_t length = 0;
    int32_t depth = 0;
    int32_t line = 0;
    int32_t lineCount = 0;
    int32_t lineDepth = 0;
    int32_t lastGap = 0;
    double residual = 0.0;
    bool first = true;
    Walk([&](CLayoutElement& entry) {
        if (!entry.m_cell->IsShown())
            return;
        C2DSize s;
        ComputeChildSize(s, entry, reset);
        const CAxisOptions options(entry.m_options, axis);
        const int32_t tentative = line + axis.Main(s);
        int32_t next;
        if (tentative > available || first) {
            // A new line; the one it ends keeps the gap after its last child.
            length = std::max(length, line);
            depth += lineDepth;
            if (lineCount > 0)
                depth += crossMargin;
            lineCount = 0;
            lineDepth = 0;
            next = options.hasMainPosition ? options.mainPosition + axis.Main(s) : axis.Main(s);
        } else {
            next = options.hasMainPosition ? options.mainPosition + axis.Main(s) : tentative;
        }
        const double gap = m_effectiveSpacing + residual;
        lastGap = RoundToInt(gap);
        line = next + lastGap;
        residual = gap - lastGap;
        const int32_t need =
            options.hasCrossPosition ? options.crossPosition + crossMargin + axis.Cross(s) : axis.Cross(s);
        lineDepth = std::max(lineDepth, need);
        ++lineCount;
        first = false;
    });
    if (lineCount > 0)
        line -= lastGap;
    length = std::max(length, line);
    depth += lineDepth;
    axis.SetContent(m_contentWidth, m_contentHeight, length + 2 * mainMargin, depth + 2 * crossMargin);
}

void CGroupLayoutCell::ComputeStack(bool reset)
{
    int32_t width = 0;
    int32_t height = 0;
    Walk([&](CLayoutElement& entry) {
        if (!entry.m_cell->IsShown())
            return;
        C2DSize s;
        ComputeChildSize(s, entry, reset);
        const CLayoutOptions& o = entry.m_options;
        width = std::max(width, o.HasHPosition() ? m_hMargin + o.GetHPosition() + s.width : s.width + 2 * m_hMargin);
        height =
            std::max(height, o.HasVPosition() ? m_vMargin + o.GetVPosition() + s.height : s.height + 2 * m_vMargin);
    });
    m_contentWidth = width;
    m_contentHeight = height;
}

// Placement

void CGroupLayoutCell::Place(const C2DDoublePoint& origin, const C2DPoint& position)
{
    if (!StorePlacement(origin, position)) {
        Walk([](CLayoutElement& entry) { entry.m_cell->Place(C2DDoublePoint(), C2DPoint()); });
        return;
    }
    // Held back while the children are placed, told child by child after.
    Walk([](CLayoutElement& entry) { entry.m_notifying = entry.m_cell->EnableNotifications(false); });
    double flexSum = m_spacingFlex;
    bool changed = false;
    const bool horizontalOrStack = m_type == kLayoutHorizontal || m_type == kLayoutStack;
    const bool verticalOrStack = m_type == kLayoutVertical || m_type == kLayoutStack;
    Walk([&](CLayoutElement& entry) {
        ILayoutCell& child = *entry.m_cell;
        const C2DSize scaled = ScaledSize(child);
        const bool shown = child.IsShown();
        const double flex = entry.m_options.Flex();
        if (shown)
            flexSum = m_type == kLayoutStack ? std::max(flexSum, flex) : flexSum + flex;
        C2DSize s = scaled;
        // Relative sizes apply to hidden children too.
        if (entry.m_options.RelativeWidth() >= 0.0) {
            s.width = int32_t(entry.m_options.RelativeWidth() * (m_size.width - 2 * m_hMargin));
            changed = changed || horizontalOrStack;
        }
        if (entry.m_options.RelativeHeight() >= 0.0) {
            s.height = int32_t(entry.m_options.RelativeHeight() * (m_size.height - 2 * m_vMargin));
            changed = changed || verticalOrStack;
        }
        if (s != scaled) {
            changed = changed || shown;
            SetScaledSize(child, s);
        }
    });
    if (changed)
        ComputeContentSize(false);
    if (flexSum != 0.0 && !m_reflow)
        Flex(flexSum, changed);
    switch (m_type) {
    case kLayoutHorizontal:
    case kLayoutVertical:
        if (m_reflow)
            PlaceReflow(m_type == kLayoutVertical);
        else
            PlaceLine(m_type == kLayoutVertical);
        break;
    case kLayoutStack: PlaceStack(); break;
    default: break;
    }
    Walk([](CLayoutElement& entry) {
        if (entry.m_notifying)
            entry.m_cell->EnableNotifications(true);
    });
}

void CGroupLayoutCell::Flex(double flexSum, bool& changed)
{
    if (m_type == kLayoutStack) {
        const C2DSize inner(m_size.width - 2 * m_hMargin, m_size.height - 2 * m_vMargin);
        // Stack children grow from their own size: placed again with nothing
        // changed, they must not grow again.
        if (!changed && m_stackFlexed && inner == m_stackFlexInner)
            return;
        m_stackFlexed = true;
        m_stackFlexInner = inner;
        Walk([&](CLayoutElement& entry) {
            const double flex = entry.m_options.Flex();
            if (!entry.m_cell->IsShown() || flex == 0.0)
                return;
            const double k = flex / flexSum;
            const C2DSize scaled = ScaledSize(*entry.m_cell);
            C2DSize s = scaled;
            s.width += RoundToInt((inner.width - s.width) * k);
            s.height += RoundToInt((inner.height - s.height) * k);
            if (s != scaled) {
                changed = true;
                SetScaledSize(*entry.m_cell, s);
            }
        });
        if (changed)
            ComputeContentSize(false);
        return;
    }
    if (m_type != kLayoutHorizontal && m_type != kLayoutVertical)
        return;
    const CAxis axis(m_type == kLayoutVertical);
    const int32_t content = axis.Main(m_contentWidth, m_contentHeight);
    if (axis.Main(m_size) == content)
        return;
    // Negative when the group is smaller than its content: children shrink.
    const double ratio = (axis.Main(m_size) - content) / flexSum;
    double residual = 0.0;
    int32_t count = 0;
    Walk([&](CLayoutElement& entry) {
        if (!entry.m_cell->IsShown())
            return;
        ++count;
        const double flex = entry.m_options.Flex();
        if (flex == 0.0)
            return;
        const double f = flex * ratio + residual;
        const int32_t n = RoundToInt(f);
        residual = f - n;
        const C2DSize scaled = ScaledSize(*entry.m_cell);
        C2DSize s = scaled;
        axis.Main(s) += n;
        if (s != scaled) {
            changed = true;
            SetScaledSize(*entry.m_cell, s);
        }
    });
    if (count - 1 > 0 && m_spacingFlex != 0.0) {
        const double extra = (m_spacingFlex * ratio + residual) / (count - 1);
        m_effectiveSpacing = axis.vertical ? m_spacing + extra : m_effectiveSpacing + extra;
        ComputeContentSize(false);
    } else if (changed) {
        ComputeContentSize(false);
    }
}

void CGroupLayoutCell::PlaceLine(bool vertical)
{
    const CAxis axis(vertical);
    const int32_t mainMargin = axis.Main(m_hMargin, m_vMargin);
    const int32_t crossMargin = axis.Cross(m_hMargin, m_vMargin);
    const int32_t total = axis.Main(m_size);
    const int32_t across = axis.Cross(m_size);
    const int32_t content = axis.Main(m_contentWidth, m_contentHeight);
    int32_t cursor = 0;
    if (total != content) {
        const int32_t align = axis.Main(m_innerHAlign, m_innerVAlign);
        if (align == 1)
            cursor += (total - content) / 2;
        else if (align == 2)
            cursor += total - content;
    }
    double residual = 0.0;
    Walk([&](CLayoutElement& entry) {
        ILayoutCell& child = *entry.m_cell;
        if (!child.IsShown()) {
            child.Place(C2DDoublePoint(), C2DPoint());
            return;
        }
        const C2DSize s = ScaledSize(child);
        const CAxisOptions options(entry.m_options, axis);
        const int32_t main = options.hasMainPosition ? options.mainPosition - mainMargin : cursor;
        const int32_t cross = options.hasCrossPosition
                                  ? options.crossPosition - crossMargin
                                  : AlignedOffset(options.crossAlign, across, axis.Cross(s), crossMargin);
        const C2DPoint p = axis.Point(main, cross);
        child.Place(ChildOrigin(p), p);
        const double gap = m_effectiveSpacing + residual;
        const int32_t n = RoundToInt(gap);
        residual = gap - n;
        // A positioned child moves the cursor too.
        cursor = main + axis.Main(s) + n;
    });
}

void CGroupLayoutCell::PlaceStack()
{
    Walk([&](CLayoutElement& entry) {
        ILayoutCell& child = *entry.m_cell;
        if (!child.IsShown()) {
            child.Place(C2DDoublePoint(), C2DPoint());
            return;
        }
        const C2DSize s = ScaledSize(child);
        const CLayoutOptions& o = entry.m_options;
        const C2DPoint p(o.HasHPosition() ? o.GetHPosition() - m_hMargin
                                          : AlignedOffset(o.GetHAlign(), m_size.width, s.width, m_hMargin),
                         o.HasVPosition() ? o.GetVPosition() - m_vMargin
                                          : AlignedOffset(o.GetVAlign(), m_size.height, s.height, m_vMargin));
        child.Place(ChildOrigin(p), p);
    });
}

void CGroupLayoutCell::PlaceReflow(bool vertical)
{
    const CAxis axis(vertical);
    const int32_t mainMargin = axis.Main(m_hMargin, m_vMargin);
    const ELayoutType lineType = vertical ? kLayoutVertical : kLayoutHorizontal;
    // The lines stack across the wrapping direction, separated by the margin.
    CGroupLayoutCell lines(m_size, m_hMargin, m_vMargin, axis.Cross(m_hMargin, m_vMargin),
                           vertical ? kLayoutHorizontal : kLayoutVertical);
    lines.SetAutoUpdate(false, false);
    lines.SetAutoSize(false);
    lines.SetSize(m_size);
    lines.SetInternalAlign(std::make_pair(m_innerHAlign, m_innerVAlign));
    const int32_t available = axis.Main(m_size) - 2 * mainMargin;
    struct CPlaced
    {
        ILayoutCell* child;
        CGroupLayoutCell* line;
        CGroupLayoutCell* placeholder;
    };
    std::vector<CPlaced> placed;
    CGroupLayoutCell* line = nullptr;
    int32_t length = 0;
    double residual = 0.0;
    Walk([&](CLayoutElement& entry) {
        ILayoutCell& child = *entry.m_cell;
        if (!child.IsShown()) {
            child.Place(C2DDoublePoint(), C2DPoint());
            return;
        }
        const C2DSize s = ScaledSize(child);
        auto* placeholder = new CGroupLayoutCell(s, 0, 0, 0, kLayoutVertical);
        placeholder->SetAutoUpdate(false, false);
        placeholder->SetAutoSize(false);
        if (!line || length + axis.Main(s) > available) {
            line = new CGroupLayoutCell(axis.Size(available, 0), 0, 0, m_spacing, lineType);
            line->SetAutoUpdate(false, false);
            line->SetSpacingFlex(m_spacingFlex);
            line->SetInternalAlign(std::make_pair(m_innerHAlign, m_innerVAlign));
            if (vertical)
                line->SetAutoHeight(false);
            else
                line->SetAutoWidth(false);
            lines.AddCell(line, CLayoutOptions(), true);
            length = 0;
        }
        line->AddCell(placeholder, entry.m_options, true);
        placed.push_back(CPlaced{&child, line, placeholder});
        const CAxisOptions options(entry.m_options, axis);
        const double gap = m_effectiveSpacing + residual;
        const int32_t n = RoundToInt(gap);
        residual = gap - n;
        length = (options.hasMainPosition ? options.mainPosition : length) + axis.Main(s) + n;
    });
    lines.Refresh();
    for (const CPlaced& p : placed) {
        C2DSize size;
        p.placeholder->GetSize(size);
        SetScaledSize(*p.child, size);
        const C2DPoint a = p.line->GetPosition();
        const C2DPoint b = p.placeholder->GetPosition();
        const C2DPoint position(a.x + b.x, a.y + b.y);
        p.child->Place(ChildOrigin(position), position);
    }
}

} // namespace Velk::Layout
