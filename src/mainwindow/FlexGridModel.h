#pragma once

// The rows of a FlexGrid. Rows are numbered as the grid numbers them: row 0 is the header
// row, data rows count from 1 (the Qt model's row r is grid row r + 1). A row holds its cell
// texts (as the caller gave them, so a text shared with a record costs no copy), the sort
// values of the columns that sort on values, its 32-bit row data, and only when a cell has
// one, a cell's picture or font style. No object stands behind a single cell.
//
// A column with a value reader reads a cell's value from its text when the value is first
// asked for (a sort of that column), not when the text is set: most grids are never sorted
// by such a column, and a load then costs no reading.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <QAbstractTableModel>
#include <QIcon>
#include <QImage>
#include <QStringList>
#include <vector>

class FlexGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // A cell's picture drawn as it is (a QImage), beside the icon of Qt::DecorationRole.
    static constexpr int ImageRole = Qt::UserRole + 7;

    // The grid control's column alignments.
    enum Alignment : int
    {
        AlignLeftTop = 0,
        AlignLeftCenter = 1,
        AlignLeftBottom = 2,
        AlignCenterTop = 3,
        AlignCenterCenter = 4,
        AlignCenterBottom = 5,
        AlignRightTop = 6,
        AlignRightCenter = 7,
        AlignRightBottom = 8,
        AlignGeneral = 9, // text to the left, numbers to the right, vertically centred
    };

    using ValueReader = std::function<std::optional<double>(const QString& text)>;

    // A data row on its way into the grid.
    class Row
    {
    public:
        Row() = default;
        Row(Row&&) noexcept = default;
        Row& operator=(Row&&) noexcept = default;

    private:
        friend class FlexGridModel;

        enum class ValueState : uint8_t
        {
            None,   // no value: comes before every value
            Number, // `number` holds it
            Unread, // to be read from the text by the column's reader
        };
        struct Value
        {
            double number = 0;
            ValueState state = ValueState::None;
        };
        struct CellStyle
        {
            int col = 0;
            QIcon picture;
            QImage image;
            std::optional<bool> italic;
            std::optional<bool> bold;
        };

        QStringList texts;         // shorter than the columns when the last cells are empty
        std::vector<Value> values; // by value slot, shorter when the last have none
        std::unique_ptr<std::vector<CellStyle>> styles; // only for rows that have any
        int32_t rowData = 0;
    };

    explicit FlexGridModel(QObject* parent = nullptr);
    ~FlexGridModel() override;

    // The Qt model: data rows only; the header row answers as the horizontal header.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Counts, the header row included.
    int Rows() const { return int(m_rows.size()) + 1; }
    int Cols() const { return m_cols; }
    // Adds empty data rows at the end or removes the last ones.
    void setRows(int rows);
    void setCols(int cols);

    // A new row of these cells, the extra ones dropped; a column with a reader reads its
    // value when it is first asked for.
    Row makeRow(QStringList cells) const;
    // Gives the row its own value for a column (taken from its record).
    void setRowValue(Row& row, int col, std::optional<double> value);
    static void setRowData(Row& row, int32_t value) { row.rowData = value; }
    // Inserts the rows before grid row `before` (at the end when it is past the last), in
    // one insert.
    void insertRows(int before, std::vector<Row> rows);
    // Removes `count` data rows from grid row `first`, in one removal.
    void removeRows(int first, int count);
    // Puts the data rows in a new order: data row i (from 1) becomes the row that stood at
    // grid row order[i - 1]. Selections and other kept places move with their rows.
    void reorder(const std::vector<int>& order);
    // Empties every cell's text, value and pictures, the header included; the rows, their
    // row data and their font styles stay.
    void clearCells();

    QString text(int row, int col) const;
    void setText(int row, int col, const QString& text);
    // The sort value of a data cell; a value still to read is read now.
    std::optional<double> value(int row, int col) const;
    void setValue(int row, int col, std::optional<double> value);
    // Reads the values of a column's cells from their texts (cells set from now on).
    void setValueReader(int col, ValueReader reader);

    int32_t rowData(int row) const;
    void setRowData(int row, int32_t value);

    int alignment(int col) const;
    void setAlignment(int col, int alignment);
    // How a cell of the column is aligned: its column's alignment, the general one resolved
    // by the cell's text.
    Qt::Alignment cellAlignment(int col, const QString& text) const;

    QIcon picture(int row, int col) const;
    void setPicture(int row, int col, const QIcon& picture);
    QImage image(int row, int col) const;
    // An image equal to the one shown changes nothing (and tells no view).
    void setImage(int row, int col, const QImage& image);
    bool italic(int row, int col) const;
    void setItalic(int row, int col, bool italic);
    bool bold(int row, int col) const;
    void setBold(int row, int col, bool bold);

private:
    using Value = Row::Value;
    using ValueState = Row::ValueState;
    using CellStyle = Row::CellStyle;
    using FontStyle = std::optional<bool> CellStyle::*;

    bool isCell(int row, int col) const;
    Row& rowAt(int row) { return row == 0 ? m_header : m_rows[size_t(row - 1)]; }
    const Row& rowAt(int row) const { return row == 0 ? m_header : m_rows[size_t(row - 1)]; }
    int slotOf(int col) const;
    int ensureSlot(int col);
    static Value& valueAt(Row& row, int slot);
    const CellStyle* style(int row, int col) const;
    CellStyle& ensureStyle(int row, int col);
    bool fontStyle(int row, int col, FontStyle style) const;
    void setFontStyle(int row, int col, FontStyle style, bool on);
    void cellChanged(int row, int col, int role);
    QVariant font(const Row& row, int col) const;

    std::vector<Row> m_rows;
    Row m_header;
    int m_cols = 0;
    QList<int> m_alignments;
    QList<int> m_slots;                 // the value slot of each column, -1 for none
    std::vector<ValueReader> m_readers; // by value slot
};
