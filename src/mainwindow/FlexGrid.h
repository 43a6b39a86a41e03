#pragma once

// FlexGrid: the program's grid control, a table view over rows of its own (FlexGridModel),
// in the vocabulary the windows were designed with. Row 0 is the header row (the view's
// horizontal header); data rows count from 1. A row keeps its cell texts, the sort values of
// the columns that sort on values, and one 32-bit number, its row data, which travels with the
// row when the grid is sorted. The grid never sorts by itself: `Sort` orders the data rows by
// the current column with one of the grid control's sort kinds, and the custom kind orders by
// the stored values, never by re-reading the displayed text. Rows a load adds come in at once
// (`AddRows`), with their values taken from their records.
//
// The grid's own signals (SelChange, Click, DblClick, MouseDown, KeyDown) fire for the
// user's actions only: a cell or selection moved by code is silent. The keyboard reaches what
// the mouse does: the Menu key and Shift+F10 press the right button on the current cell, and
// Return double-clicks it, so every owner's mouse handlers serve keyboard users too.

#include "mainwindow/FlexGridModel.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <QIcon>
#include <QPoint>
#include <QStringList>
#include <QTableView>
#include <vector>

class FlexGrid;

// Rows for one AddRows call: each with its cells, its row data and the values its record
// gives the columns that sort on values.
class FlexGridRows
{
public:
    explicit FlexGridRows(FlexGrid& grid);

    // A row of these cells (missing ones empty, extra ones dropped).
    void append(QStringList cells, int32_t rowData = 0);
    // The sort value of a cell of the row appended last.
    void setValue(int col, std::optional<double> value);
    int size() const { return int(m_rows.size()); }

private:
    friend class FlexGrid;
    FlexGridModel& m_model;
    std::vector<FlexGridModel::Row> m_rows;
};

class FlexGrid : public QTableView
{
    Q_OBJECT

public:
    // The grid control's sort values.
    enum SortKind : int
    {
        SortNone = 0,
        SortGenericAscending = 1,
        SortGenericDescending = 2,
        SortNumericAscending = 3,
        SortNumericDescending = 4,
        SortStringNoCaseAscending = 5,
        SortStringNoCaseDescending = 6,
        SortStringAscending = 7,
        SortStringDescending = 8,
        SortCustom = 9,
    };

    // The grid control's column alignments.
    using Alignment = FlexGridModel::Alignment;
    using enum FlexGridModel::Alignment;

    // The sort value of a cell from its text, for the custom sort: nullopt when the text
    // does not read as a value (such cells come before every value).
    using ValueReader = FlexGridModel::ValueReader;

    // A grid's own comparison of two data rows (grid rows, from 1) by the current column, for
    // the custom kind: negative when the first comes first, 0 when equal, positive else.
    using RowComparison = std::function<int(int row1, int row2)>;

    // A grid of `cols` columns holding the header row and one empty data row.
    explicit FlexGrid(const QString& name, int cols, QWidget* parent = nullptr);

    QString Name() const { return objectName(); }

    // Counts, the header row included.
    int Rows() const { return m_model->Rows(); }
    void setRows(int rows);
    int Cols() const { return m_model->Cols(); }
    void setCols(int cols);

    // The current cell and the other corner of the selection. Setting Row or Col resets the
    // selection to the current cell.
    int Row() const { return m_row; }
    void setRow(int row);
    int Col() const { return m_col; }
    void setCol(int col);
    int RowSel() const { return m_rowSel; }
    void setRowSel(int row);
    int ColSel() const { return m_colSel; }
    void setColSel(int col);

    // The cell under the mouse at its last press or move over the grid (row 0: the header);
    // after a key that stands for a press, the current cell.
    int MouseRow() const { return m_mouseRow; }
    int MouseCol() const { return m_mouseCol; }
    // Where a pop-up menu of the last right press opens, on the screen: at the mouse, or in
    // the current cell when the Menu key or Shift+F10 pressed.
    QPoint MenuPos() const { return m_menuPos; }
    // Counts the presses on the header row, so one press sorts the grid once however many
    // handlers see it.
    int headerPresses() const { return m_headerPresses; }
    int sortedPress() const { return m_sortedPress; }
    void setSortedPress(int press) { m_sortedPress = press; }

    QString TextMatrix(int row, int col) const;
    // Sets the text; a column with a value reader also gets the text's value (read when it is
    // first asked for).
    void setTextMatrix(int row, int col, const QString& text);
    // The header cell of a column.
    QString TextArray(int col) const { return TextMatrix(0, col); }

    // The sort value of a cell; nullopt when it has none.
    std::optional<double> CellValue(int row, int col) const;
    void setCellValue(int row, int col, std::optional<double> value);
    // Reads the values of a column's cells from their texts whenever a text is set (when the
    // value is first asked for).
    void setValueReader(int col, ValueReader reader);
    // Makes the custom kind ask this comparison first; rows it calls equal are ordered by
    // their values. Its result already follows the sort's direction.
    void setCustomComparison(RowComparison comparison) { m_compare = std::move(comparison); }

    int32_t RowData(int row) const;
    void setRowData(int row, int32_t value);

    int ColAlignment(int col) const;
    void setColAlignment(int col, int alignment);
    // Widths in twips.
    int ColWidth(int col) const;
    void setColWidth(int col, int twips);

    // Picture and font style of the current cell (row 0: the header cell).
    QIcon CellPicture() const;
    void setCellPicture(const QIcon& picture);
    // A data cell's picture drawn as it is at the cell's left (no tinted copy when the row is
    // selected); setting the image it already shows changes nothing.
    QImage CellImage(int row, int col) const;
    void setCellImage(int row, int col, const QImage& picture);
    bool CellFontItalic() const;
    void setCellFontItalic(bool italic);
    bool CellFontBold() const;
    void setCellFontBold(bool bold);

    QString Tag() const { return m_tag; }
    void setTag(const QString& tag) { m_tag = tag; }

    // Adds a data row of these cells (missing ones empty, extra ones dropped) before grid
    // row `index`, or at the end when `index` is -1 or past the end. The cells are set one
    // by one, so no text inside a cell can shift the others.
    void AddItem(const QStringList& cells, int index = -1);
    // Adds the rows (made for this grid) before grid row `index`, or at the end when `index`
    // is -1 or past the end, as AddItem would one by one, in one insert.
    void AddRows(FlexGridRows&& rows, int index = -1);
    // Removes data row `row`; the grid keeps at least one data row (the grid control
    // refuses to remove its last non-fixed row), so removing the only one does nothing.
    void RemoveItem(int row);
    // Removes `count` data rows from `row` on, in one removal; the grid keeps at least one.
    void RemoveItems(int row, int count);
    // Empties the text, value and pictures of every cell, the header included; the rows stay.
    void Clear();

    // Sorts the data rows with a sort value, by the current column. Rows move whole with
    // their row data; kind 0 does nothing. The custom kind orders by the cells' values, the
    // largest first when `customDescending` is set.
    void Sort(int kind, bool customDescending = false);

    FlexGridModel& gridModel() const { return *m_model; }

signals:
    void SelChange();
    void Click();
    void DblClick();
    void MouseDown(Qt::MouseButton button);
    void KeyDown(int key, Qt::KeyboardModifiers modifiers);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void showSelection();
    void onUserCurrentChanged(int currentRow, int currentColumn);
    void onHeaderPressed(int col);
    void aimAtCurrentCell();
    void sortColumn(int kind, bool descending);
    void sortByComparison(bool descending);
    void putInOrder(std::vector<int> order);
    void clampCurrentRows();

    FlexGridModel* m_model;
    QList<int> m_twips; // each column's width as set in twips, -1 once unknown
    RowComparison m_compare;
    QString m_tag;
    int m_row = 1;
    int m_col = 0;
    int m_rowSel = 1;
    int m_colSel = 0;
    int m_mouseRow = -1;
    int m_mouseCol = -1;
    QPoint m_menuPos;
    int m_headerPresses = 0;
    int m_sortedPress = 0;
    int m_quiet = 0; // > 0 while code moves the selection
};
