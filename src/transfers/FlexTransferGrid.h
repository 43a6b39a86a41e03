#pragma once

// A Traffic grid of the main window behind the transfer manager's grid interface.
//
// A cell's progress picture is kept beside its text and drawn as it is, never as an icon:
// the style would make and cache a tinted copy of every new picture shown in a selected
// row, and the monitor draws a new one every second.

#include "transfers/TransferGrid.h"

class FlexGrid;

class FlexTransferGrid : public TransferGrid
{
public:
    // The item data role of a cell's picture (a QImage).
    static constexpr int PictureRole = 0x0100 + 7; // Qt::UserRole + 7

    // Installs the painting of the pictures on `grid`.
    explicit FlexTransferGrid(FlexGrid& grid);

    int Rows() const override;
    QString TextMatrix(int row, int col) const override;
    void SetTextMatrix(int row, int col, const QString& text) override;
    void AddRow() override;
    void RemoveRow(int row) override;
    void ResetWithHeaders() override;
    void SetCellPicture(int row, int col, const QImage& picture) override;
    QImage CellPicture(int row, int col) const override;
    void SetRowData(int row, int value) override;
    int RowData(int row) const override;
    int CurrentRow() const override;
    int SelectionEndRow() const override;
    void SelectRow(int row) override;
    int ColumnWidth(int col) const override;

private:
    bool isDataCell(int row, int col) const;
    FlexGrid& grid_;
};
