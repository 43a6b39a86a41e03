#pragma once

// A Traffic grid of the main window behind the transfer manager's grid interface. A cell's
// progress picture is the grid's cell image, drawn as it is (see FlexGridDelegate).

#include "transfers/TransferGrid.h"

class FlexGrid;

class FlexTransferGrid : public TransferGrid
{
public:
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
