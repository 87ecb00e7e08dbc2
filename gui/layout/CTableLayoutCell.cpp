#include "gui/layout/CTableLayoutCell.h"

#include "gui/layout/LayoutAxis.h"

#include <algorithm>
#include <numeric>

namespace Velk::Layout {

using Velk::Core::C2DDoublePoint;
using Velk::Core::C2DPoint;
using Velk::Core::C2DSize;

namespace {

// A cell that takes a column.
bool IsPresent(const CLayoutCell::CLayoutElement& entry)
{
    return entry.m_cell && entry.m_cell->IsShown();
}

} // namespace

CTableLayoutCell::CRow::CRow(CTableLayoutCell* table, const CRowOptions& options)
    : m_relativeHeight(options.relativeHeight), m_height(options.height), m_flex(options.flex), m_table(table)
{
}

CTableLayoutCell::CRow::~CRow()
{
    for (CLayoutElement& entry : m_cells)
        m_table->Release(entry, true);
}

CTableLayoutCell::CTableLayoutCell(int fixedWidth, int fixedHeight, int hMargin, int vMargin, int hSpacing,
                                   int vSpacing)
    : CBaseGroupLayoutCell(C2DSize(fixedWidth, fixedHeight), hMargin, vMargin), m_hSpacing(hSpacing),
      m_vSpacing(vSpacing), m_rowInsertion(m_rows.end())
{
}

CTableLayoutCell::~CTableLayoutCell()
{
    DestroyRows();
}

void CTableLayoutCell::DestroyRows()
{
    m_rows.clear();
    m_rowInsertion = m_rows.end();
    m_columnCount = 0;
    m_rowCount = 0;
    m_columnWidths.clear();
    m_rowHeights.clear();
}

template <class F>
void CTableLayoutCell::WalkCells(F f)
{
    for (auto& row : m_rows)
        for (CLayoutElement& entry : row->m_cells)
            if (entry.m_cell)
                f(entry);
}

CTableLayoutCell::CRow* CTableLayoutCell::CurrentRow()
{
    return m_rowInsertion == m_rows.begin() ? nullptr : std::prev(m_rowInsertion)->get();
}

void CTableLayoutCell::AddRow(const CRowOptions& options)
{
    const auto row = m_rows.insert(m_rowInsertion, std::make_unique<CRow>(this, options));
    m_cellInsertion = (*row)->m_cells.end();
    ++m_rowCount;
    Update();
}

void CTableLayoutCell::RemoveRow(ITableLayoutRow* row)
{
    const auto found =
        std::find_if(m_rows.begin(), m_rows.end(), [row](const std::unique_ptr<CRow>& r) { return r.get() == row; });
    if (found != m_rows.end()) {
        std::unique_ptr<CRow> removed = std::move(*found);
        m_rows.erase(found);
        // The count follows the rows, or the heights would keep a row that
        // is gone.
        --m_rowCount;
        if (removed->m_cellCount >= m_columnCount) {
            m_columnCount = 0;
            for (const auto& r : m_rows)
                m_columnCount = std::max(m_columnCount, r->m_cellCount);
        }
        removed.reset();
    }
    m_rowInsertion = m_rows.end();
    if (CRow* current = CurrentRow())
        m_cellInsertion = current->m_cells.end();
    if (found != m_rows.end())
        Update();
}

void CTableLayoutCell::SetRowInsertionPoint(ITableLayoutRow* after)
{
    if (after == GetRowInsertionPoint())
        return;
    if (!after) {
        m_rowInsertion = m_rows.begin();
    } else {
        const auto found = std::find_if(m_rows.begin(), m_rows.end(),
                                        [after](const std::unique_ptr<CRow>& r) { return r.get() == after; });
        m_rowInsertion = found == m_rows.end() ? m_rows.end() : std::next(found);
    }
    if (CRow* current = CurrentRow())
        m_cellInsertion = current->m_cells.end();
}

ITableLayoutRow* CTableLayoutCell::GetRowInsertionPoint()
{
    return CurrentRow();
}

ILayoutOptions* CTableLayoutCell::AddCell(ILayoutCell* cell, const CLayoutOptions& options, bool owned)
{
    CRow* row = CurrentRow();
    if (!cell || !row)
        return nullptr;
    const auto entry = row->m_cells.emplace(m_cellInsertion, cell, options, owned);
    ++row->m_cellCount;
    m_columnCount = std::max(m_columnCount, row->m_cellCount);
    return Adopt(*entry);
}

void CTableLayoutCell::RemoveCell(ILayoutCell* cell, bool destroy)
{
    if (!cell)
        return;
    CRow* current = CurrentRow();
    for (auto& row : m_rows) {
        const auto found = std::find_if(row->m_cells.begin(), row->m_cells.end(),
                                        [cell](const CLayoutElement& entry) { return entry.m_cell == cell; });
        if (found == row->m_cells.end())
            continue;
        Release(*found, destroy);
        row->m_cells.erase(found);
        --row->m_cellCount;
        if (row.get() == current)
            m_cellInsertion = row->m_cells.end();
        Update();
        return;
    }
}

void CTableLayoutCell::SetInsertionPoint(ILayoutCell* after)
{
    if (after == GetInsertionPoint())
        return;
    CRow* current = CurrentRow();
    if (!after) {
        if (current)
            m_cellInsertion = current->m_cells.begin();
        return;
    }
    for (auto row = m_rows.begin(); row != m_rows.end(); ++row) {
        auto& cells = (*row)->m_cells;
        const auto found =
            std::find_if(cells.begin(), cells.end(), [after](const CLayoutElement& e) { return e.m_cell == after; });
        if (found != cells.end()) {
            m_rowInsertion = std::next(row);
            m_cellInsertion = std::next(found);
            return;
        }
    }
    if (current)
        m_cellInsertion = current->m_cells.end();
}

ILayoutCell* CTableLayoutCell::GetInsertionPoint()
{
    CRow* current = CurrentRow();
    if (!current || m_cellInsertion == current->m_cells.begin())
        return nullptr;
    return std::prev(m_cellInsertion)->m_cell;
}

void CTableLayoutCell::Clear()
{
    DestroyRows();
    Update();
}

void CTableLayoutCell::ApplyVisibility()
{
    WalkCells([](CLayoutElement& entry) { entry.m_cell->ApplyVisibility(); });
    CBaseGroupLayoutCell::ApplyVisibility();
}

void CTableLayoutCell::SetAutoUpdate(bool enable, bool updateNow)
{
    WalkCells([enable](CLayoutElement& entry) { entry.m_cell->SetAutoUpdate(enable, false); });
    CBaseGroupLayoutCell::SetAutoUpdate(enable, updateNow);
}

bool CTableLayoutCell::EnableNotifications(bool enable)
{
    // Cells follow their table, as in groups.
    if (enable == m_notificationsEnabled)
        return enable;
    WalkCells([enable](CLayoutElement& entry) { entry.m_cell->EnableNotifications(enable); });
    return CBaseGroupLayoutCell::EnableNotifications(enable);
}

void CTableLayoutCell::MarkLayoutDirty()
{
    CBaseGroupLayoutCell::MarkLayoutDirty();
    WalkCells([](CLayoutElement& entry) { MarkCellDirty(entry.m_cell); });
}

void CTableLayoutCell::ComputeContentSize(bool reset)
{
    // A table without cells keeps its last content size.
    if (m_columnCount == 0)
        return;
    m_columnWidths.assign(size_t(m_columnCount), 0);
    if (m_rowHeights.size() != size_t(m_rowCount))
        m_rowHeights.resize(size_t(m_rowCount));
    size_t i = 0;
    for (auto& row : m_rows) {
        if (i >= m_rowHeights.size())
            break;
        const bool natural = row->m_height < 0 && row->m_relativeHeight < 0.0;
        // Heights that a placement gave (flex) stay until the next reset.
        if (natural && reset)
            m_rowHeights[i] = 0;
        size_t j = 0;
        for (const CLayoutElement& entry : row->m_cells) {
            if (!IsPresent(entry))
                continue;
            C2DSize s;
            ComputeChildSize(s, entry, reset);
            m_columnWidths[j] = std::max(m_columnWidths[j], s.width);
            if (natural)
                m_rowHeights[i] = std::max(m_rowHeights[i], s.height);
            ++j;
        }
        if (row->m_height >= 0)
            m_rowHeights[i] = row->m_height;
        else if (row->m_relativeHeight >= 0.0 && reset)
            m_rowHeights[i] = 0;
        ++i;
    }
    m_contentWidth = (m_columnCount - 1) * m_hSpacing + 2 * m_hMargin +
                     std::accumulate(m_columnWidths.begin(), m_columnWidths.end(), 0);
    int32_t height = (m_rowCount - 1) * m_vSpacing + 2 * m_vMargin;
    i = 0;
    for (auto& row : m_rows) {
        if (i >= m_rowHeights.size())
            break;
        if (row->m_height >= 0) {
            m_rowHeights[i] = row->m_height;
            height += row->m_height;
        } else if (row->m_relativeHeight < 0.0 || (m_rowHeights[i] != 0 && !reset)) {
            // A relative row counts once a placement has sized it.
            height += m_rowHeights[i];
        }
        ++i;
    }
    m_contentHeight = height;
}

void CTableLayoutCell::Place(const C2DDoublePoint& origin, const C2DPoint& position)
{
    if (!StorePlacement(origin, position)) {
        WalkCells([](CLayoutElement& entry) { entry.m_cell->Place(C2DDoublePoint(), C2DPoint()); });
        return;
    }
    WalkCells([](CLayoutElement& entry) { entry.m_notifying = entry.m_cell->EnableNotifications(false); });
    if (m_columnWidths.size() != size_t(m_columnCount) || m_rowHeights.size() != size_t(m_rowCount))
        ComputeContentSize(true);
    // Rows without cells have no computed heights yet.
    m_columnWidths.resize(size_t(m_columnCount));
    m_rowHeights.resize(size_t(m_rowCount));
    const int32_t innerWidth = m_size.width - 2 * m_hMargin;
    const int32_t innerHeight = m_size.height - 2 * m_vMargin;
    std::vector<double> columnFlex(size_t(m_columnCount), 0.0);
    double rowFlexSum = 0.0;
    bool changed = false;
    size_t i = 0;
    for (auto& row : m_rows) {
        if (row->m_relativeHeight >= 0.0 && row->m_height < 0) {
            m_rowHeights[i] = int32_t(innerHeight * row->m_relativeHeight);
            changed = true;
        }
        rowFlexSum += row->m_flex;
        size_t j = 0;
        for (CLayoutElement& entry : row->m_cells) {
            if (!entry.m_cell)
                continue;
            const C2DSize scaled = ScaledSize(*entry.m_cell);
            C2DSize s = scaled;
            if (entry.m_options.RelativeWidth() >= 0.0)
                s.width = int32_t(innerWidth * entry.m_options.RelativeWidth());
            if (entry.m_options.RelativeHeight() >= 0.0)
                s.height = int32_t(m_rowHeights[i] * entry.m_options.RelativeHeight());
            if (s != scaled) {
                changed = changed || entry.m_cell->IsShown();
                SetScaledSize(*entry.m_cell, s);
            }
            if (IsPresent(entry)) {
                if (j < columnFlex.size())
                    columnFlex[j] = std::max(columnFlex[j], entry.m_options.Flex());
                ++j;
            }
        }
        ++i;
    }
    if (changed)
        ComputeContentSize(false);
    if (m_size.height != m_contentHeight) {
        const double ratio = rowFlexSum != 0.0 ? (m_size.height - m_contentHeight) / rowFlexSum : 0.0;
        double residual = 0.0;
        i = 0;
        for (auto& row : m_rows) {
            if (row->m_flex != 0.0) {
                const double f = ratio * row->m_flex + residual;
                const int32_t n = RoundToInt(f);
                m_rowHeights[i] += n;
                residual = f - n;
                changed = true;
            }
            ++i;
        }
    }
    const double columnFlexSum = std::accumulate(columnFlex.begin(), columnFlex.end(), 0.0);
    const double ratio = columnFlexSum != 0.0 ? (m_size.width - m_contentWidth) / columnFlexSum : 0.0;
    i = 0;
    for (auto& row : m_rows) {
        double residual = 0.0;
        size_t j = 0;
        for (CLayoutElement& entry : row->m_cells) {
            if (!IsPresent(entry))
                continue;
            const double flex = entry.m_options.Flex();
            if (flex != 0.0 && j < columnFlex.size()) {
                const double f = ratio * flex + residual;
                const int32_t a = RoundToInt(f);
                residual = f - a;
                const C2DSize scaled = ScaledSize(*entry.m_cell);
                C2DSize s = scaled;
                s.width = a + RoundToInt(m_columnWidths[j] * flex / columnFlex[j]);
                if (entry.m_options.RelativeHeight() >= 0.0)
                    s.height = int32_t(m_rowHeights[i] * entry.m_options.RelativeHeight());
                if (s != scaled) {
                    SetScaledSize(*entry.m_cell, s);
                    changed = true;
                }
            }
            ++j;
        }
        ++i;
    }
    if (changed)
        ComputeContentSize(false);
    int32_t x0 = 0;
    int32_t y = 0;
    if (m_size.width != m_contentWidth)
        x0 += AlignedOffset(m_innerHAlign, m_size.width - m_contentWidth, 0, 0);
    if (m_size.height != m_contentHeight)
        y += AlignedOffset(m_innerVAlign, m_size.height - m_contentHeight, 0, 0);
    i = 0;
    for (auto& row : m_rows) {
        const int32_t rowHeight = i < m_rowHeights.size() ? m_rowHeights[i] : 0;
        int32_t x = x0;
        size_t j = 0;
        for (CLayoutElement& entry : row->m_cells) {
            if (!entry.m_cell)
                continue;
            if (!entry.m_cell->IsShown() || j >= m_columnWidths.size()) {
                entry.m_cell->Place(C2DDoublePoint(), C2DPoint());
                continue;
            }
            const C2DSize s = ScaledSize(*entry.m_cell);
            const int32_t width = m_columnWidths[j];
            const int32_t hAlign = entry.m_options.GetHAlign();
            const int32_t vAlign = entry.m_options.GetVAlign();
            const int32_t cellX = hAlign >= 0 && hAlign <= 2 ? x + AlignedOffset(hAlign, width, s.width, 0) : 0;
            const int32_t cellY = vAlign >= 0 && vAlign <= 2 ? y + AlignedOffset(vAlign, rowHeight, s.height, 0) : 0;
            // The y a cell is told is measured from the top of its row.
            entry.m_cell->Place(ChildOrigin(C2DPoint(cellX, cellY)), C2DPoint(cellX, cellY - y));
            x += width + m_hSpacing;
            ++j;
        }
        y += rowHeight + m_vSpacing;
        ++i;
    }
    WalkCells([](CLayoutElement& entry) {
        if (entry.m_notifying)
            entry.m_cell->EnableNotifications(true);
    });
}

} // namespace Velk::Layout
