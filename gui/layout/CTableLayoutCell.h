#pragma once

// Rows and columns of cells: each row holds its cells from left to right, a
// column is as wide as its widest cell, a row as tall as its tallest cell
// unless it fixes its height. Free space goes to rows and cells by flex.
#include "gui/layout/CGroupLayoutCell.h"

namespace Velk::Layout {

class ITableLayoutRow
{
public:
    // Removes (and destroys) the row from its table.
    virtual void Remove() = 0;
    virtual ~ITableLayoutRow() = default;
};

class CTableLayoutCell : public CBaseGroupLayoutCell
{
public:
    struct CRowOptions
    {
        // A fraction of the inner table height; negative means none.
        double relativeHeight = -1.0;
        // Negative means none.
        int32_t height = -1;
        double flex = 0.0;
    };

    class CRow : public ITableLayoutRow
    {
    public:
        CRow(CTableLayoutCell* table, const CRowOptions& options);
        // Destroys the owned cells.
        ~CRow() override;
        CRow(const CRow&) = delete;
        CRow& operator=(const CRow&) = delete;

        void Remove() override { m_table->RemoveRow(this); }

        std::list<CLayoutElement> m_cells;
        double m_relativeHeight;
        int32_t m_height;
        double m_flex;
        int32_t m_cellCount = 0;
        CTableLayoutCell* m_table;
    };

    // Auto width and height start on.
    CTableLayoutCell(int fixedWidth, int fixedHeight, int hMargin, int vMargin, int hSpacing, int vSpacing);
    ~CTableLayoutCell() override;

    // Own operations
    virtual void RemoveRow(ITableLayoutRow* row);
    // Also makes the row before the new position the current row.
    virtual void SetRowInsertionPoint(ITableLayoutRow* after);
    virtual ITableLayoutRow* GetRowInsertionPoint();
    // The new row becomes the current row; it is reached through
    // GetRowInsertionPoint.
    void AddRow(const CRowOptions& options);

    // IGroupLayoutCell: cells go to the current row.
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

    int32_t GetColumnCount() const { return m_columnCount; }
    int32_t GetRowCount() const { return m_rowCount; }
    const std::vector<int32_t>& GetColumnWidths() const { return m_columnWidths; }
    const std::vector<int32_t>& GetRowHeights() const { return m_rowHeights; }

private:
    using Rows = std::list<std::unique_ptr<CRow>>;

    // Every entry with a cell, row by row.
    template <class F>
    void WalkCells(F f);
    // The row before the row insertion position, or null.
    CRow* CurrentRow();
    void DestroyRows();

    int32_t m_hSpacing;
    int32_t m_vSpacing;
    int32_t m_columnCount = 0;
    int32_t m_rowCount = 0;
    std::vector<int32_t> m_columnWidths;
    std::vector<int32_t> m_rowHeights;
    Rows m_rows;
    std::list<CLayoutElement>::iterator m_cellInsertion;
    Rows::iterator m_rowInsertion;
};

} // namespace Velk::Layout
