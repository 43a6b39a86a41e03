/*
 * Keeps the grid's header and data rows and answers the view's requests for them. Callers count
 * grid rows, 0 for the header and data rows from 1, while Qt's indexes count data rows from 0, so
 * numbers shift by one where the two meet. A column gets a value slot, and a cell a style, only
 * when first needed. Setting a text in a column with a reader just marks its value unread; value()
 * runs the reader on the first request and keeps the result. Insertions and removals run between
 * Qt's begin and end calls so that attached views follow.
 */
#include "mainwindow/FlexGridModel.h"

#include "foundation/SettingConversions.h"

#include <algorithm>
#include <QFont>

namespace {

Qt::Alignment qtAlignment(int alignment)
{
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (alignment >= FlexGridModel::AlignCenterTop && alignment <= FlexGridModel::AlignCenterBottom)
        horizontal = Qt::AlignHCenter;
    else if (alignment >= FlexGridModel::AlignRightTop &&
             alignment <= FlexGridModel::AlignRightBottom)
        horizontal = Qt::AlignRight;
    // The remainder by three gives the vertical place: 0 is top, 1 middle and 2 bottom, so
    // alignment 7 (7 % 3 = 1) is centred vertically whatever its horizontal group.
    const int row = alignment % 3;
    const Qt::Alignment vertical =
        row == 0 ? Qt::AlignTop : (row == 2 ? Qt::AlignBottom : Qt::AlignVCenter);
    return horizontal | vertical;
}

} // namespace

FlexGridModel::FlexGridModel(QObject* parent) : QAbstractTableModel(parent) {}

FlexGridModel::~FlexGridModel() = default;

int FlexGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int FlexGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_cols;
}

QVariant FlexGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()) || index.column() >= m_cols)
        return QVariant();
    const int row = index.row() + 1;
    const int col = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        const QString cell = text(row, col);
        return cell.isNull() ? QVariant() : QVariant(cell);
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(cellAlignment(col, text(row, col)));
    case Qt::DecorationRole: {
        const CellStyle* cellStyle = style(row, col);
        return cellStyle && !cellStyle->picture.isNull() ? QVariant(cellStyle->picture)
                                                         : QVariant();
    }
    case ImageRole: {
        const CellStyle* cellStyle = style(row, col);
        return cellStyle && !cellStyle->image.isNull() ? QVariant(cellStyle->image) : QVariant();
    }
    case Qt::FontRole:
        return font(m_rows[size_t(index.row())], col);
    default:
        return QVariant();
    }
}

QVariant FlexGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_cols)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        const QString cell = text(0, section);
        return cell.isNull() ? QVariant() : QVariant(cell);
    }
    case Qt::DecorationRole: {
        const CellStyle* cellStyle = style(0, section);
        return cellStyle && !cellStyle->picture.isNull() ? QVariant(cellStyle->picture)
                                                         : QVariant();
    }
    case Qt::FontRole:
        return font(m_header, section);
    default:
        return QVariant();
    }
}

Qt::ItemFlags FlexGridModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

// `rows` counts the header, so 0 and 1 both leave no data rows. Going from one data row to
// setRows(5) wants 4 and appends 3; going from five to setRows(3) wants 2 and removes three, from
// grid row 3 on.
void FlexGridModel::setRows(int rows)
{
    const int wanted = std::max(0, rows - 1);
    const int now = int(m_rows.size());
    if (wanted > now) {
        std::vector<Row> added;
        added.reserve(size_t(wanted - now));
        for (int i = now; i < wanted; ++i)
            added.push_back(makeRow(QStringList()));
        insertRows(Rows(), std::move(added));
    } else if (wanted < now) {
        removeRows(wanted + 1, now - wanted);
    }
}

void FlexGridModel::setCols(int cols)
{
    cols = std::max(0, cols);
    if (cols == m_cols)
        return;
    if (cols > m_cols) {
        beginInsertColumns(QModelIndex(), m_cols, cols - 1);
        m_cols = cols;
        m_alignments.resize(cols, AlignGeneral);
        m_slots.resize(cols, -1);
        endInsertColumns();
        return;
    }
    beginRemoveColumns(QModelIndex(), cols, m_cols - 1);
    // The cells of the removed columns go with them: a column added later starts empty.
    for (int row = 0; row < Rows(); ++row) {
        Row& r = rowAt(row);
        if (r.texts.size() > cols)
            r.texts.resize(cols);
        if (r.styles)
            std::erase_if(*r.styles, [cols](const CellStyle& s) { return s.col >= cols; });
        for (int col = cols; col < m_cols; ++col) {
            const int slot = m_slots.at(col);
            if (slot >= 0 && slot < int(r.values.size()))
                r.values[size_t(slot)] = Value();
        }
    }
    // A retired slot stays in place with an empty reader, since slot numbers index the rows'
    // values and closing the gap would shift other columns' values. A column added later starts at
    // -1 and takes a new slot.
    for (int col = cols; col < m_cols; ++col) {
        if (const int slot = m_slots.at(col); slot >= 0)
            m_readers[size_t(slot)] = nullptr;
    }
    m_cols = cols;
    m_alignments.resize(cols);
    m_slots.resize(cols);
    endRemoveColumns();
}

// Fits the row to the present columns and reader slots, so it belongs in this model only. With 4
// columns, 6 cells are cut to 4, while 2 stay 2 and the rest read as null.
FlexGridModel::Row FlexGridModel::makeRow(QStringList cells) const
{
    Row row;
    if (cells.size() > m_cols)
        cells.resize(m_cols);
    row.texts = std::move(cells);
    // The cells given are read by their columns' readers; the missing ones have no value.
    for (int col = 0; col < int(row.texts.size()); ++col) {
        const int slot = slotOf(col);
        if (slot >= 0 && m_readers[size_t(slot)])
            valueAt(row, slot).state = ValueState::Unread;
    }
    return row;
}

// Works on a row whether or not it is in the grid yet, which lets setValue share it. Giving
// nullopt also cancels a pending read, so the reader is not asked for the present text.
void FlexGridModel::setRowValue(Row& row, int col, std::optional<double> value)
{
    if (col < 0 || col >= m_cols)
        return;
    Value& cell = valueAt(row, ensureSlot(col));
    cell.number = value.value_or(0);
    cell.state = value ? ValueState::Number : ValueState::None;
}

void FlexGridModel::insertRows(int before, std::vector<Row> rows)
{
    if (rows.empty())
        return;
    // With 3 data rows, `before` 4 or more appends at index 3, and 1 or less inserts at index 0.
    // Qt's range includes its last row, so two rows appended there are announced as 3 to 4.
    const int at = std::clamp(before - 1, 0, int(m_rows.size()));
    beginInsertRows(QModelIndex(), at, at + int(rows.size()) - 1);
    m_rows.insert(m_rows.begin() + at, std::make_move_iterator(rows.begin()),
                  std::make_move_iterator(rows.end()));
    endInsertRows();
}

void FlexGridModel::removeRows(int first, int count)
{
    const int at = first - 1;
    // A count past the end is cut: with 5 data rows, first 4 and count 9 give index 3 and count 2.
    // First 0 gives index -1 and is refused, so the header cannot be removed.
    count = std::min(count, int(m_rows.size()) - at);
    if (at < 0 || count <= 0)
        return;
    beginRemoveRows(QModelIndex(), at, at + count - 1);
    m_rows.erase(m_rows.begin() + at, m_rows.begin() + at + count);
    endRemoveRows();
}

// Each entry of `order` is the old grid row for that place, and the list must name each data row
// once, since rows are moved out as they are taken. For {3, 1, 2} old row 3 comes first, and
// newPlace becomes {1, 2, 0}.
void FlexGridModel::reorder(const std::vector<int>& order)
{
    if (order.size() != m_rows.size())
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<Row> sorted;
    sorted.reserve(m_rows.size());
    std::vector<int> newPlace(m_rows.size());
    for (size_t i = 0; i < order.size(); ++i) {
        sorted.push_back(std::move(m_rows[size_t(order[i] - 1)]));
        newPlace[size_t(order[i] - 1)] = int(i);
    }
    m_rows = std::move(sorted);
    // Persistent indexes carry the view's selection and current cell, and newPlace takes them to
    // the rows' new places. The list is read after layoutAboutToBeChanged because a selection
    // model may register its indexes during that signal.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before)
        after.append(this->index(newPlace[size_t(index.row())], index.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Row data, bold and italic survive. Cells are emptied without a signal each; one signal for the
// header and one for the data block follow, the latter only when there is a row to span.
void FlexGridModel::clearCells()
{
    for (int row = 0; row < Rows(); ++row) {
        Row& r = rowAt(row);
        r.texts.clear();
        for (Value& value : r.values)
            value = Value();
        if (r.styles) {
            for (CellStyle& cellStyle : *r.styles) {
                cellStyle.picture = QIcon();
                cellStyle.image = QImage();
            }
        }
    }
    if (m_cols > 0) {
        emit headerDataChanged(Qt::Horizontal, 0, m_cols - 1);
        if (!m_rows.empty())
            emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, m_cols - 1));
    }
}

bool FlexGridModel::isCell(int row, int col) const
{
    return row >= 0 && row < Rows() && col >= 0 && col < m_cols;
}

QString FlexGridModel::text(int row, int col) const
{
    return isCell(row, col) ? rowAt(row).texts.value(col) : QString();
}

void FlexGridModel::setText(int row, int col, const QString& text)
{
    if (!isCell(row, col))
        return;
    Row& r = rowAt(row);
    const QString old = r.texts.value(col);
    // Marked before the early return below, because setValue may have replaced the value since:
    // with a reader that takes "5" as 5, a stored 7 goes back to 5 when "5" is set again.
    if (row > 0 && slotOf(col) >= 0 && m_readers[size_t(slotOf(col))])
        valueAt(r, slotOf(col)).state = ValueState::Unread;
    // Qt calls a null and an empty string equal, but data() answers them differently, so nullness
    // is compared too.
    if (text == old && text.isNull() == old.isNull())
        return;
    if (r.texts.size() <= col)
        r.texts.resize(col + 1);
    r.texts[col] = text;
    cellChanged(row, col, Qt::DisplayRole);
}

std::optional<double> FlexGridModel::value(int row, int col) const
{
    const int slot = slotOf(col);
    if (row < 1 || !isCell(row, col) || slot < 0)
        return std::nullopt;
    // Reading a value when first asked keeps it: the cell's text is what it was read from.
    auto& r = const_cast<Row&>(rowAt(row));
    if (slot >= int(r.values.size()))
        return std::nullopt;
    Value& cell = r.values[size_t(slot)];
    if (cell.state == ValueState::Unread) {
        const std::optional<double> read =
            m_readers[size_t(slot)] ? m_readers[size_t(slot)](r.texts.value(col)) : std::nullopt;
        cell.number = read.value_or(0);
        // A text that does not read is remembered as None, so the reader is not run on it again
        // until a text is set.
        cell.state = read ? ValueState::Number : ValueState::None;
    }
    return cell.state == ValueState::Number ? std::optional<double>(cell.number) : std::nullopt;
}

void FlexGridModel::setValue(int row, int col, std::optional<double> value)
{
    if (row < 1 || !isCell(row, col))
        return;
    setRowValue(rowAt(row), col, value);
}

void FlexGridModel::setValueReader(int col, ValueReader reader)
{
    if (col < 0 || col >= m_cols)
        return;
    const int slot = ensureSlot(col);
    // Cells set under the old reader keep what it reads.
    if (m_readers[size_t(slot)]) {
        // Called only for its side effect of settling unread cells before the reader is replaced.
        // The new reader serves texts set from here on; cells already without a value stay so
        // until a text or value is set.
        for (int row = 1; row < Rows(); ++row)
            value(row, col);
    }
    m_readers[size_t(slot)] = std::move(reader);
}

int32_t FlexGridModel::rowData(int row) const
{
    return row >= 1 && row < Rows() ? rowAt(row).rowData : 0;
}

void FlexGridModel::setRowData(int row, int32_t value)
{
    if (row >= 1 && row < Rows())
        rowAt(row).rowData = value;
}

int FlexGridModel::alignment(int col) const
{
    return m_alignments.value(col, AlignGeneral);
}

void FlexGridModel::setAlignment(int col, int alignment)
{
    if (col < 0 || col >= m_cols || m_alignments.at(col) == alignment)
        return;
    m_alignments[col] = alignment;
    if (!m_rows.empty())
        emit dataChanged(index(0, col), index(int(m_rows.size()) - 1, col),
                         {Qt::TextAlignmentRole});
}

Qt::Alignment FlexGridModel::cellAlignment(int col, const QString& text) const
{
    const int columnAlignment = alignment(col);
    if (columnAlignment != AlignGeneral)
        return qtAlignment(columnAlignment);
    const bool number = SettingConversions::ReadNumber(text).has_value();
    return (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

QIcon FlexGridModel::picture(int row, int col) const
{
    const CellStyle* cellStyle = style(row, col);
    return cellStyle ? cellStyle->picture : QIcon();
}

void FlexGridModel::setPicture(int row, int col, const QIcon& picture)
{
    if (!isCell(row, col) || (picture.isNull() && !style(row, col)))
        return;
    ensureStyle(row, col).picture = picture;
    cellChanged(row, col, Qt::DecorationRole);
}

QImage FlexGridModel::image(int row, int col) const
{
    const CellStyle* cellStyle = style(row, col);
    return cellStyle ? cellStyle->image : QImage();
}

void FlexGridModel::setImage(int row, int col, const QImage& image)
{
    // QImage compares pixels, so an equal copy causes no repaint, and a null image on a cell
    // without one creates no style.
    if (!isCell(row, col) || image == this->image(row, col))
        return;
    ensureStyle(row, col).image = image;
    cellChanged(row, col, ImageRole);
}

bool FlexGridModel::italic(int row, int col) const
{
    return fontStyle(row, col, &CellStyle::italic);
}

void FlexGridModel::setItalic(int row, int col, bool italic)
{
    setFontStyle(row, col, &CellStyle::italic, italic);
}

bool FlexGridModel::bold(int row, int col) const
{
    return fontStyle(row, col, &CellStyle::bold);
}

void FlexGridModel::setBold(int row, int col, bool bold)
{
    setFontStyle(row, col, &CellStyle::bold, bold);
}

bool FlexGridModel::fontStyle(int row, int col, FontStyle style) const
{
    const CellStyle* cellStyle = this->style(row, col);
    return cellStyle && (cellStyle->*style).value_or(false);
}

// Switching a style off stores false rather than removing it, so the cell then overrides a bold or
// italic font of the view instead of following it.
void FlexGridModel::setFontStyle(int row, int col, FontStyle style, bool on)
{
    if (!isCell(row, col))
        return;
    ensureStyle(row, col).*style = on;
    cellChanged(row, col, Qt::FontRole);
}

int FlexGridModel::slotOf(int col) const
{
    return m_slots.value(col, -1);
}

// The column must exist. Slots go out in order of first need, so if column 5 asks before column 2
// in a new model, they get slots 0 and 1.
int FlexGridModel::ensureSlot(int col)
{
    if (m_slots.at(col) < 0) {
        m_slots[col] = int(m_readers.size());
        m_readers.emplace_back();
    }
    return m_slots.at(col);
}

FlexGridModel::Value& FlexGridModel::valueAt(Row& row, int slot)
{
    if (int(row.values.size()) <= slot)
        row.values.resize(size_t(slot) + 1);
    return row.values[size_t(slot)];
}

const FlexGridModel::CellStyle* FlexGridModel::style(int row, int col) const
{
    if (!isCell(row, col))
        return nullptr;
    const Row& r = rowAt(row);
    if (!r.styles)
        return nullptr;
    for (const CellStyle& cellStyle : *r.styles) {
        if (cellStyle.col == col)
            return &cellStyle;
    }
    return nullptr;
}

// The caller must have checked the cell. A row keeps at most one entry per column, and adding one
// can move the others, so the returned reference is for immediate use.
FlexGridModel::CellStyle& FlexGridModel::ensureStyle(int row, int col)
{
    Row& r = rowAt(row);
    if (!r.styles)
        r.styles = std::make_unique<std::vector<CellStyle>>();
    for (CellStyle& cellStyle : *r.styles) {
        if (cellStyle.col == col)
            return cellStyle;
    }
    r.styles->push_back(CellStyle{col, {}, {}, {}, {}});
    return r.styles->back();
}

void FlexGridModel::cellChanged(int row, int col, int role)
{
    if (row == 0) {
        emit headerDataChanged(Qt::Horizontal, col, col);
        return;
    }
    const QModelIndex cell = index(row - 1, col);
    emit dataChanged(cell, cell, {role});
}

QVariant FlexGridModel::font(const Row& row, int col) const
{
    if (!row.styles)
        return QVariant();
    for (const CellStyle& cellStyle : *row.styles) {
        // An entry with only a picture gives no font, which leaves the view's own in use.
        if (cellStyle.col != col || (!cellStyle.italic && !cellStyle.bold))
            continue;
        // Only the styles set: the view's own font gives the rest.
        QFont styled;
        if (cellStyle.italic)
            styled.setItalic(*cellStyle.italic);
        if (cellStyle.bold)
            styled.setBold(*cellStyle.bold);
        return styled;
    }
    return QVariant();
}
