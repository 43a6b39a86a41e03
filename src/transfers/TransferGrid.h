#pragma once

// What the transfer manager needs of a Traffic grid (downloads or uploads): the grid's own
// vocabulary, row 0 the header row and an empty grid keeping one blank data row. The Traffic
// tab puts the main window's grids behind it; `MemoryTransferGrid` keeps the cells in memory
// for a program without windows and for the tests.

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

// Columns of both grids.
enum TransferColumn : int
{
    ColUser = 0,
    ColTitle = 1,
    ColFileName = 2,
    ColProgress = 3,
    ColFile = 4,
    ColBytes = 5,
    ColStarted = 6,
    TransferColumnCount = 7,
};

// The header texts, each after four blanks.
QStringList TransferGridHeaders();

class TransferGrid
{
public:
    virtual ~TransferGrid() = default;

    virtual int Rows() const = 0;
    virtual QString TextMatrix(int row, int col) const = 0;
    virtual void SetTextMatrix(int row, int col, const QString& text) = 0;
    // Appends one data row whose cells are empty.
    virtual void AddRow() = 0;
    virtual void RemoveRow(int row) = 0;
    // Back to the header row and one blank data row.
    virtual void ResetWithHeaders() = 0;
    // The picture of a cell; a null image removes it.
    virtual void SetCellPicture(int row, int col, const QImage& picture) = 0;
    virtual QImage CellPicture(int row, int col) const = 0;
    // A number kept with a row (its row data).
    virtual void SetRowData(int row, int value) = 0;
    virtual int RowData(int row) const = 0;
    // The current row (0 when none) and the row the selection ends on.
    virtual int CurrentRow() const = 0;
    virtual int SelectionEndRow() const = 0;
    // Makes `row` current and selects it across every column.
    virtual void SelectRow(int row) = 0;
    // Width in pixels of a column (the progress picture is drawn as wide as column 3).
    virtual int ColumnWidth(int col) const = 0;
};

class MemoryTransferGrid : public TransferGrid
{
public:
    MemoryTransferGrid();

    int Rows() const override { return int(rows_.size()); }
    QString TextMatrix(int row, int col) const override;
    void SetTextMatrix(int row, int col, const QString& text) override;
    void AddRow() override;
    void RemoveRow(int row) override;
    void ResetWithHeaders() override;
    void SetCellPicture(int row, int col, const QImage& picture) override;
    QImage CellPicture(int row, int col) const override;
    void SetRowData(int row, int value) override;
    int RowData(int row) const override;
    int CurrentRow() const override { return current_; }
    int SelectionEndRow() const override { return current_; }
    void SelectRow(int row) override;
    int ColumnWidth(int) const override { return 106; }

private:
    struct Row
    {
        QStringList cells;
        QImage picture; // column 3's
        int data = 0;
    };
    bool valid(int row, int col) const;

    QList<Row> rows_;
    int current_ = 0;
};
