/*
 * Presents a DrawGrid to assistive technology as a table of cells. Qt calls the factory with a
 * widget, the table it returns makes cell objects as they are asked for, and each cell reads text,
 * place and state from the grid at that moment, so no grid content is stored here. Two row counts
 * are in use: grid rows, where row 0 is the header, and table rows, which start below it. Child
 * indexes and Cell use grid rows, while the table interface's methods convert from table rows.
 */
#include "DrawGridAccessible.h"

#include "DrawGrid.h"

#include <QAccessibleWidget>
#include <QPointer>

#include <algorithm>
#include <map>
#include <utility>

namespace zanto {

namespace {

class GridTable;

// One cell of the grid; header cells are the grid's fixed row and column.
class GridCell final : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    // Holds only the position, so the object stands for whatever the grid shows there later, not
    // for particular content.
    GridCell(DrawGrid* grid, int col, int row)
        : grid_(grid)
        , col_(col)
        , row_(row)
    {
    }

    // A cell object can outlast its place: the grid may be destroyed, which clears the pointer, or
    // shrink below this column or row. The methods that read the grid's content check this first.
    bool isValid() const override { return grid_ && col_ < grid_->ColCount() && row_ < grid_->RowCount(); }
    // No QObject stands behind a cell, so Qt cannot find its interface through one; the id from
    // registration identifies it instead.
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(grid_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid() || t != QAccessible::Name)
            return {};
        return grid_->CellText(col_, row_);
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect cell = grid_->CellRect(col_, row_);
        if (cell.isEmpty())
            return {};
        // CellRect answers in viewport coordinates, while accessibility rectangles are in screen
        // coordinates. Only the corner needs mapping.
        return QRect(grid_->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    }

    QAccessible::Role role() const override
    {
        // The row is tested first, so the corner cell at column 0, row 0 is a column header, not a
        // row header.
        if (row_ < DrawGrid::FixedRows)
            return QAccessible::ColumnHeader;
        if (col_ < DrawGrid::FixedCols)
            return QAccessible::RowHeader;
        return QAccessible::Cell;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.readOnly = true;
        if (!isValid())
            return s;
        s.invisible = !grid_->isVisible();
        // Rows below the last one in view have a place but are not seen either.
        s.offscreen = !grid_->CellRect(col_, row_).intersects(grid_->viewport()->rect());
        // Every cell below the column headers can be current, a row's header included.
        const bool columnHeader = row_ < DrawGrid::FixedRows;
        s.focusable = !columnHeader;
        s.selectable = !columnHeader;
        s.selected = isSelected();
        // The current cell stays selected when the grid loses the keyboard, but it counts as
        // focused only while the grid has it.
        s.focused = s.selected && grid_->hasFocus();
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast to the exact base is needed before the pointer becomes void*: with two base
        // classes, the table cell part lies at a different address than the object itself.
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
    }

    // The grid's single current cell is its selection.
    bool isSelected() const override { return isValid() && grid_->Col() == col_ && grid_->Row() == row_; }
    // Both are defined after GridTable, because they call its Cell and need the complete type.
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override;
    // Table rows count from the first row below the headers.
    int columnIndex() const override { return col_; }
    // Grid row 1 is table row 0; a column header gives -1, which lies outside the table's rows.
    int rowIndex() const override { return row_ - DrawGrid::FixedRows; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

    int Col() const { return col_; }
    int Row() const { return row_; }

private:
    QPointer<DrawGrid> grid_;
    int col_;
    int row_;
};

class GridTable final : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit GridTable(DrawGrid* grid)
        : QAccessibleWidget(grid, QAccessible::Table)
    {
    }

    // Cells have no QObject whose end would make Qt drop them, so the table must delete each one
    // it registered.
    ~GridTable() override
    {
        for (const auto& [place, id] : cells_)
            QAccessible::deleteAccessibleInterface(id);
    }

    // A copy would hold the same ids and delete the same cells a second time.
    GridTable(const GridTable&) = delete;
    GridTable& operator=(const GridTable&) = delete;

    // The constructor accepts nothing but a DrawGrid, so the downcast holds.
    DrawGrid* Grid() const { return static_cast<DrawGrid*>(widget()); }

    // Made when first asked for; Qt's registry owns them until the table goes.
    QAccessibleInterface* Cell(int col, int row) const
    {
        // Takes grid coordinates, headers included. Cells left in the map after the grid shrinks
        // are not handed out from here, and are reused if it grows again.
        if (col < 0 || row < 0 || col >= Grid()->ColCount() || row >= Grid()->RowCount())
            return nullptr;
        const auto found = cells_.find({col, row});
        if (found != cells_.end())
            return QAccessible::accessibleInterface(found->second);
        auto* cell = new GridCell(Grid(), col, row);
        // Registering passes ownership to Qt and yields the id kept here. Keys are positions, not
        // child indexes, so a changed column count leaves them correct.
        cells_.emplace(std::pair{col, row}, QAccessible::registerAccessibleInterface(cell));
        return cell;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // Every cell, headers included, row by row.
    int childCount() const override { return Grid()->ColCount() * Grid()->RowCount(); }

    QAccessibleInterface* child(int index) const override
    {
        const int cols = Grid()->ColCount();
        // Without columns the division below would be by zero. With 5 columns, index 7 is column 2
        // of grid row 1; an index past the end gives a row that Cell refuses.
        if (index < 0 || cols == 0)
            return nullptr;
        return Cell(index % cols, index / cols);
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto* cell = dynamic_cast<const GridCell*>(child);
        // Cells of another grid have another table as parent and are refused.
        if (cell == nullptr || cell->parent() != this)
            return -1;
        // Reverses child: column 2 of grid row 1 among 5 columns gives 1 * 5 + 2 = 7.
        return cell->Row() * Grid()->ColCount() + cell->Col();
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        // The point arrives in screen coordinates and must be in the viewport's to compare with
        // CellRect. Cells scrolled away have empty rectangles, which contain no point.
        const QPoint at = Grid()->viewport()->mapFromGlobal(QPoint(x, y));
        for (int row = 0; row < Grid()->RowCount(); ++row)
            for (int col = 0; col < Grid()->ColCount(); ++col)
                if (Grid()->CellRect(col, row).contains(at))
                    return Cell(col, row);
        return nullptr;
    }

    QAccessibleInterface* focusChild() const override
    {
        return Grid()->hasFocus() ? Cell(Grid()->Col(), Grid()->Row()) : nullptr;
    }

    // QAccessibleTableInterface
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override
    {
        // Without the check, table row -1 would become grid row 0 and return a column header.
        return row < 0 ? nullptr : Cell(column, row + DrawGrid::FixedRows);
    }
    int selectedCellCount() const override { return 1; }
    QList<QAccessibleInterface*> selectedCells() const override { return {Cell(Grid()->Col(), Grid()->Row())}; }
    QString columnDescription(int column) const override { return Grid()->CellText(column, 0); }
    int columnCount() const override { return Grid()->ColCount(); }
    // A grid with no rows at all would otherwise report -1.
    int rowCount() const override { return std::max(Grid()->RowCount() - DrawGrid::FixedRows, 0); }
    QString rowDescription(int row) const override { return Grid()->CellText(0, row + DrawGrid::FixedRows); }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

private:
    // Mutable because const queries such as child and cellAt create cells on demand.
    mutable std::map<std::pair<int, int>, QAccessible::Id> cells_;
};

QList<QAccessibleInterface*> GridCell::columnHeaderCells() const
{
    // The parent is null once the grid is gone, and the cast then gives null too, so no headers
    // are returned.
    auto* grid = dynamic_cast<GridTable*>(parent());
    if (grid == nullptr || row_ < DrawGrid::FixedRows)
        return {};
    return {grid->Cell(col_, 0)};
}

// The fixed column's cell is its own row's header: Qt's bridge asks the cell in column 0 of a
// row for the row's header.
QList<QAccessibleInterface*> GridCell::rowHeaderCells() const
{
    auto* grid = dynamic_cast<GridTable*>(parent());
    if (grid == nullptr || row_ < DrawGrid::FixedRows)
        return {};
    return {grid->Cell(0, row_)};
}

} // namespace

QAccessibleInterface* DrawGridAccessibleFactory(const QString& className, QObject* object)
{
    // Qt offers every installed factory the class names of objects it needs an interface for; null
    // leaves the object to the others.
    if (className != QLatin1String(DrawGrid::staticMetaObject.className()))
        return nullptr;
    auto* grid = qobject_cast<DrawGrid*>(object);
    return grid != nullptr ? new GridTable(grid) : nullptr;
}

} // namespace zanto
