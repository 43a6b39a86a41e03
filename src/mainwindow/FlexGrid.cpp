#include "mainwindow/FlexGrid.h"

#include "foundation/WindowHelpers.h"

#include <algorithm>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QStyledItemDelegate>

namespace {

// The sort under way; cells compare by it (the grid sorts on the user-interface thread only).
int g_sortKind = FlexGrid::SortNone;

// Grid control's standard width of a column that has no width of its own, in twips.
constexpr int kStandardWidth = 1000;

std::optional<double> plainNumber(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// Values first compare by presence (a cell without one comes before every value), then
// by size.
int compareValues(const std::optional<double>& a, const std::optional<double>& b)
{
    if (!a || !b)
        return int(bool(a)) - int(bool(b));
    return *a < *b ? -1 : (*b < *a ? 1 : 0);
}

Qt::Alignment qtAlignment(int alignment);

// The folded texts of the cells of a case-blind sort, made once per sort rather than per
// comparison, for the time of the sort only.
QHash<const QTableWidgetItem*, QString> g_foldedTexts;

// Roles of the few cells that hold more than a text: a sort value (the price and date
// columns of some grids) and the row data (the first cell of a row).
constexpr int kValueRole = Qt::UserRole + 1;
constexpr int kRowDataRole = Qt::UserRole + 2;

// A data cell. Its text is kept in a member of its own rather than in the item's list of
// role values, which would cost every cell an allocation of its own: a grid of 32,767 own
// ads holds almost 400,000 cells. The column's alignment is applied by the grid's delegate.
// The rarer roles (sort value, row data, picture, font) stay in the list.
class GridCell : public QTableWidgetItem
{
public:
    GridCell() = default;
    GridCell(const GridCell& other) = default;
    GridCell& operator=(const GridCell&) = delete;
    QTableWidgetItem* clone() const override { return new GridCell(*this); }

    std::optional<double> value() const
    {
        const QVariant stored = QTableWidgetItem::data(kValueRole);
        return stored.isValid() ? std::optional<double>(stored.toDouble()) : std::nullopt;
    }
    void setValue(std::optional<double> value)
    {
        if (value || QTableWidgetItem::data(kValueRole).isValid())
            QTableWidgetItem::setData(kValueRole, value ? QVariant(*value) : QVariant());
    }
    int32_t rowData() const { return QTableWidgetItem::data(kRowDataRole).toInt(); }
    void setRowData(int32_t rowData)
    {
        if (rowData != 0 || QTableWidgetItem::data(kRowDataRole).isValid())
            QTableWidgetItem::setData(kRowDataRole, rowData);
    }

    QVariant data(int role) const override
    {
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return m_text.isNull() ? QVariant() : QVariant(m_text);
        return QTableWidgetItem::data(role);
    }

    void setData(int role, const QVariant& data) override
    {
        if (role == Qt::TextAlignmentRole)
            return; // the column's, applied by the grid
        if (role != Qt::DisplayRole && role != Qt::EditRole) {
            QTableWidgetItem::setData(role, data);
            return;
        }
        const QString text = data.toString();
        if (text == m_text && text.isNull() == m_text.isNull())
            return;
        m_text = text;
        if (auto* grid = static_cast<FlexGrid*>(tableWidget()))
            grid->notifyCellChanged(this, Qt::DisplayRole);
    }

    bool operator<(const QTableWidgetItem& other) const override
    {
        const auto& that = static_cast<const GridCell&>(other);
        switch (g_sortKind) {
        case FlexGrid::SortCustom:
            return compareValues(value(), that.value()) < 0;
        case FlexGrid::SortNumericAscending:
        case FlexGrid::SortNumericDescending:
            return compareValues(plainNumber(m_text), plainNumber(that.m_text)) < 0;
        case FlexGrid::SortStringNoCaseAscending:
        case FlexGrid::SortStringNoCaseDescending:
            return g_foldedTexts.value(this) < g_foldedTexts.value(&that);
        case FlexGrid::SortGenericAscending:
        case FlexGrid::SortGenericDescending: {
            const auto a = plainNumber(m_text);
            const auto b = plainNumber(that.m_text);
            if (a && b)
                return *a < *b;
            return m_text < that.m_text;
        }
        default:
            return m_text < that.m_text;
        }
    }

private:
    QString m_text;
};

// Draws a data cell with its column's alignment.
class ColumnAlignment : public QStyledItemDelegate
{
public:
    explicit ColumnAlignment(FlexGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->displayAlignment = qtAlignment(m_grid->ColAlignment(index.column()));
    }

private:
    FlexGrid* m_grid;
};

GridCell* asCell(QTableWidgetItem* item)
{
    return static_cast<GridCell*>(item);
}

Qt::Alignment qtAlignment(int alignment)
{
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (alignment >= FlexGrid::AlignCenterTop && alignment <= FlexGrid::AlignCenterBottom)
        horizontal = Qt::AlignHCenter;
    else if (alignment >= FlexGrid::AlignRightTop && alignment <= FlexGrid::AlignRightBottom)
        horizontal = Qt::AlignRight;
    Qt::Alignment vertical = Qt::AlignVCenter;
    if (alignment != FlexGrid::AlignGeneral) {
        const int row = alignment % 3;
        vertical = row == 0 ? Qt::AlignTop : (row == 2 ? Qt::AlignBottom : Qt::AlignVCenter);
    }
    return horizontal | vertical;
}

} // namespace

FlexGrid::FlexGrid(const QString& name, int cols, QWidget* parent) : QTableWidget(parent)
{
    setObjectName(name);
    setItemPrototype(new GridCell);
    setItemDelegate(new ColumnAlignment(this));
    setSortingEnabled(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setWordWrap(false);
    // Tab moves on to the window's next control; the arrows move inside the grid.
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    // The design's row height, or the font's line with room for the cell's margins when
    // the desktop's font is larger.
    verticalHeader()->setDefaultSectionSize(
        std::max(TwipsToPixelsY(240), fontMetrics().height() + 4));
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setMinimumSectionSize(0);
    setMouseTracking(true);

    setCols(cols);
    setRows(2);
    for (int col = 0; col < cols; ++col)
        setColWidth(col, kStandardWidth);

    connect(horizontalHeader(), &QHeaderView::sectionPressed, this, &FlexGrid::onHeaderPressed);
    connect(this, &QTableWidget::currentCellChanged, this,
            [this](int row, int col, int, int) { onUserCurrentChanged(row, col); });
    connect(this, &QTableWidget::itemSelectionChanged, this, [this] {
        if (m_quiet != 0)
            return;
        // A key moves the selection before the current cell: the owner's handler must
        // read the new row.
        onUserCurrentChanged(currentRow(), currentColumn());
        emit SelChange();
    });
}

void FlexGrid::setRows(int rows)
{
    const int old = rowCount();
    const int wanted = std::max(0, rows - 1);
    ++m_quiet;
    setRowCount(wanted);
    for (int tableRow = old; tableRow < wanted; ++tableRow)
        fillRow(tableRow);
    --m_quiet;
    m_row = std::min(m_row, std::max(1, Rows() - 1));
    m_rowSel = std::min(m_rowSel, std::max(1, Rows() - 1));
}

void FlexGrid::setCols(int cols)
{
    const int old = columnCount();
    ++m_quiet;
    setColumnCount(cols);
    m_alignments.resize(cols, AlignGeneral);
    m_readers.resize(cols);
    for (int col = old; col < cols; ++col) {
        setHorizontalHeaderItem(col, new QTableWidgetItem);
        for (int tableRow = 0; tableRow < rowCount(); ++tableRow)
            ensureCell(tableRow + 1, col);
    }
    --m_quiet;
}

void FlexGrid::fillRow(int tableRow)
{
    for (int col = 0; col < columnCount(); ++col)
        ensureCell(tableRow + 1, col);
}

QTableWidgetItem* FlexGrid::cell(int row, int col) const
{
    if (col < 0 || col >= columnCount())
        return nullptr;
    if (row == 0)
        return horizontalHeaderItem(col);
    if (row < 1 || row > rowCount())
        return nullptr;
    return item(row - 1, col);
}

QTableWidgetItem* FlexGrid::ensureCell(int row, int col)
{
    if (QTableWidgetItem* existing = cell(row, col))
        return existing;
    if (row < 1 || row > rowCount() || col < 0 || col >= columnCount())
        return nullptr;
    auto* created = new GridCell;
    setItem(row - 1, col, created);
    return created;
}

void FlexGrid::notifyCellChanged(QTableWidgetItem* item, int role)
{
    const QModelIndex index = indexFromItem(item);
    if (index.isValid())
        emit model()->dataChanged(index, index, {role});
}

QString FlexGrid::TextMatrix(int row, int col) const
{
    const QTableWidgetItem* item = cell(row, col);
    return item ? item->text() : QString();
}

void FlexGrid::setTextMatrix(int row, int col, const QString& text)
{
    QTableWidgetItem* item = row == 0 ? cell(0, col) : ensureCell(row, col);
    if (!item)
        return;
    item->setText(text);
    if (row > 0 && m_readers.value(col))
        asCell(item)->setValue(m_readers.at(col)(text));
}

std::optional<double> FlexGrid::CellValue(int row, int col) const
{
    const QTableWidgetItem* item = row > 0 ? cell(row, col) : nullptr;
    return item ? static_cast<const GridCell*>(item)->value() : std::nullopt;
}

void FlexGrid::setCellValue(int row, int col, std::optional<double> value)
{
    if (QTableWidgetItem* item = row > 0 ? ensureCell(row, col) : nullptr)
        asCell(item)->setValue(value);
}

void FlexGrid::setValueReader(int col, ValueReader reader)
{
    if (col >= 0 && col < m_readers.size())
        m_readers[col] = std::move(reader);
}

int32_t FlexGrid::RowData(int row) const
{
    const QTableWidgetItem* item = row > 0 ? cell(row, 0) : nullptr;
    return item ? static_cast<const GridCell*>(item)->rowData() : 0;
}

void FlexGrid::setRowData(int row, int32_t value)
{
    if (QTableWidgetItem* item = row > 0 ? ensureCell(row, 0) : nullptr)
        asCell(item)->setRowData(value);
}

int FlexGrid::ColAlignment(int col) const
{
    return m_alignments.value(col, AlignGeneral);
}

void FlexGrid::setColAlignment(int col, int alignment)
{
    if (col < 0 || col >= columnCount())
        return;
    m_alignments[col] = alignment;
    viewport()->update(); // the delegate draws each cell with its column's alignment
}

int FlexGrid::ColWidth(int col) const
{
    // The width as set in twips, until the user drags the column.
    const QVariant twips =
        horizontalHeaderItem(col) ? horizontalHeaderItem(col)->data(Qt::UserRole) : QVariant();
    if (twips.isValid() && TwipsToPixelsX(twips.toInt()) == columnWidth(col))
        return twips.toInt();
    return columnWidth(col) * TwipsPerPixelX();
}

void FlexGrid::setColWidth(int col, int twips)
{
    if (col < 0 || col >= columnCount())
        return;
    if (QTableWidgetItem* header = horizontalHeaderItem(col))
        header->setData(Qt::UserRole, std::max(0, twips));
    setColumnWidth(col, TwipsToPixelsX(std::max(0, twips)));
}

QIcon FlexGrid::CellPicture() const
{
    const QTableWidgetItem* item = cell(m_row, m_col);
    return item ? item->icon() : QIcon();
}

void FlexGrid::setCellPicture(const QIcon& picture)
{
    if (QTableWidgetItem* item = m_row == 0 ? cell(0, m_col) : ensureCell(m_row, m_col))
        item->setIcon(picture);
}

bool FlexGrid::CellFontItalic() const
{
    const QTableWidgetItem* item = cell(m_row, m_col);
    return item && item->font().italic();
}

void FlexGrid::setCellFontItalic(bool italic)
{
    if (QTableWidgetItem* item = ensureCell(m_row, m_col)) {
        QFont font = item->font();
        font.setItalic(italic);
        item->setFont(font);
    }
}

bool FlexGrid::CellFontBold() const
{
    const QTableWidgetItem* item = cell(m_row, m_col);
    return item && item->font().bold();
}

void FlexGrid::setCellFontBold(bool bold)
{
    if (QTableWidgetItem* item = ensureCell(m_row, m_col)) {
        QFont font = item->font();
        font.setBold(bold);
        item->setFont(font);
    }
}

void FlexGrid::setRow(int row)
{
    if (row < 0 || row >= Rows())
        return;
    m_row = m_rowSel = row;
    m_colSel = m_col;
    showSelection();
}

void FlexGrid::setCol(int col)
{
    if (col < 0 || col >= Cols())
        return;
    m_col = m_colSel = col;
    m_rowSel = m_row;
    showSelection();
}

void FlexGrid::setRowSel(int row)
{
    if (row < 0 || row >= Rows())
        return;
    m_rowSel = row;
    showSelection();
}

void FlexGrid::setColSel(int col)
{
    if (col < 0 || col >= Cols())
        return;
    m_colSel = col;
    showSelection();
}

void FlexGrid::showSelection()
{
    ++m_quiet;
    const auto guard = qScopeGuard([this] { --m_quiet; });
    clearSelection();
    const int top = std::max(1, std::min(m_row, m_rowSel));
    const int bottom = std::max(m_row, m_rowSel);
    if (bottom < 1 || bottom >= Rows())
        return;
    const int left = std::min(m_col, m_colSel);
    const int right = std::max(m_col, m_colSel);
    setCurrentCell(m_rowSel - 1 >= 0 ? m_rowSel - 1 : 0, m_colSel, QItemSelectionModel::NoUpdate);
    setRangeSelected(QTableWidgetSelectionRange(top - 1, left, bottom - 1, right), true);
    // A whole-row selection ends in the last column: keep the current cell in view instead.
    if (m_row >= 1)
        scrollTo(model()->index(m_row - 1, m_col));
}

void FlexGrid::onUserCurrentChanged(int currentRow, int currentColumn)
{
    if (m_quiet > 0 || currentRow < 0 || currentColumn < 0)
        return;
    m_rowSel = currentRow + 1;
    m_colSel = currentColumn;
    const bool extending = QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier) ||
                           QGuiApplication::mouseButtons() != Qt::NoButton;
    if (!extending) {
        m_row = m_rowSel;
        m_col = m_colSel;
    }
}

void FlexGrid::onHeaderPressed(int col)
{
    m_mouseRow = 0;
    m_mouseCol = col;
    ++m_headerPresses;
    emit MouseDown(Qt::LeftButton);
}

void FlexGrid::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    m_mouseRow = index.isValid() ? index.row() + 1 : -1;
    m_mouseCol = index.isValid() ? index.column() : -1;
    if (event->button() == Qt::RightButton) {
        m_menuPos = event->globalPosition().toPoint();
        // The right button leaves the current cell and the selection as they are: the
        // owner's pop-up menu acts on the rows selected before, and opens only over them.
        emit MouseDown(event->button());
        return;
    }
    if (index.isValid() && !event->modifiers().testFlag(Qt::ShiftModifier)) {
        m_row = m_rowSel = m_mouseRow;
        m_col = m_colSel = m_mouseCol;
    }
    QTableWidget::mousePressEvent(event);
    emit MouseDown(event->button());
    if (event->button() == Qt::LeftButton)
        emit Click();
}

void FlexGrid::showEvent(QShowEvent* event)
{
    QTableWidget::showEvent(event);
    // Shown for the first time, the view has scrolled to its current item, which a whole-row
    // selection puts in the last column: the current cell is what stays in view.
    if (m_row >= 1 && m_row < Rows())
        scrollTo(model()->index(m_row - 1, m_col));
}

void FlexGrid::mouseMoveEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    m_mouseRow = index.isValid() ? index.row() + 1 : -1;
    m_mouseCol = index.isValid() ? index.column() : -1;
    QTableWidget::mouseMoveEvent(event);
}

void FlexGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        // A second press of another button counts as a press of its own.
        mousePressEvent(event);
        return;
    }
    QTableWidget::mouseDoubleClickEvent(event);
    emit DblClick();
}

namespace {

bool isMenuKey(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    return (event.key() == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
           (event.key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier);
}

bool isReturnKey(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    return (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) &&
           modifiers == Qt::NoModifier;
}

} // namespace

void FlexGrid::keyPressEvent(QKeyEvent* event)
{
    if (isMenuKey(*event)) {
        aimAtCurrentCell();
        emit MouseDown(Qt::RightButton);
    } else if (isReturnKey(*event)) {
        aimAtCurrentCell();
        emit DblClick();
    } else {
        QTableWidget::keyPressEvent(event);
        emit KeyDown(event->key(), event->modifiers());
        return;
    }
    event->accept();
    emit KeyDown(event->key(), event->modifiers());
}

void FlexGrid::contextMenuEvent(QContextMenuEvent* event)
{
    // The desktop announces the Menu key as a request for a context menu as well as a key: the
    // key opens the grid's menu, and the request goes no further up the window.
    if (event->reason() == QContextMenuEvent::Keyboard)
        event->accept();
    else
        QTableWidget::contextMenuEvent(event);
}

void FlexGrid::aimAtCurrentCell()
{
    m_mouseRow = m_row;
    m_mouseCol = m_col;
    QPoint at = viewport()->rect().topLeft();
    if (m_row >= 1 && m_row < Rows()) {
        const QModelIndex current = model()->index(m_row - 1, m_col);
        scrollTo(current);
        const QRect shown = visualRect(current).intersected(viewport()->rect());
        if (!shown.isEmpty())
            at = shown.center();
    }
    m_menuPos = viewport()->mapToGlobal(at);
}

void FlexGrid::focusInEvent(QFocusEvent* event)
{
    // Arriving focus gives a view without a current cell its first cell. The grid keeps its
    // own current row: on the header row (no data row chosen, as after a refill) it stays
    // there, and an arrow key then starts at the first data row.
    ++m_quiet;
    QTableWidget::focusInEvent(event);
    if (m_row == 0 && currentIndex().isValid() && !selectionModel()->hasSelection())
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    --m_quiet;
}

void FlexGrid::AddItem(const QStringList& cells, int index)
{
    int tableRow = rowCount();
    if (index >= 1 && index <= rowCount())
        tableRow = index - 1;
    ++m_quiet;
    insertRow(tableRow);
    // Each cell is made whole before it enters the table, so the view hears of it once.
    for (int col = 0; col < columnCount(); ++col) {
        auto* created = new GridCell;
        if (col < cells.size()) {
            created->setText(cells.at(col));
            if (m_readers.at(col))
                created->setValue(m_readers.at(col)(cells.at(col)));
        }
        setItem(tableRow, col, created);
    }
    --m_quiet;
}

void FlexGrid::RemoveItem(int row)
{
    if (row < 1 || row >= Rows() || rowCount() <= 1)
        return;
    ++m_quiet;
    removeRow(row - 1);
    --m_quiet;
    m_row = std::clamp(m_row, 1, Rows() - 1);
    m_rowSel = std::clamp(m_rowSel, 1, Rows() - 1);
}

void FlexGrid::Clear()
{
    ++m_quiet;
    for (int row = 0; row < Rows(); ++row) {
        for (int col = 0; col < columnCount(); ++col) {
            if (QTableWidgetItem* item = cell(row, col)) {
                item->setText(QString());
                item->setIcon(QIcon());
                if (row > 0)
                    asCell(item)->setValue(std::nullopt);
            }
        }
    }
    --m_quiet;
}

void FlexGrid::Sort(int kind, bool customDescending)
{
    if (kind == SortNone || rowCount() < 2 || m_col < 0 || m_col >= columnCount())
        return;
    if (kind == SortCustom && m_compare) {
        sortByComparison(customDescending);
        return;
    }
    const bool descending = kind == SortGenericDescending || kind == SortNumericDescending ||
                            kind == SortStringNoCaseDescending || kind == SortStringDescending ||
                            (kind == SortCustom && customDescending);
    sortColumn(kind, descending);
}

void FlexGrid::sortByComparison(bool descending)
{
    QList<int> order;
    for (int row = 1; row < Rows(); ++row)
        order.append(row);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        int result = m_compare(a, b);
        if (result == 0) {
            result = compareValues(CellValue(a, m_col), CellValue(b, m_col));
            if (descending)
                result = -result;
        }
        return result < 0;
    });
    ++m_quiet;
    QList<QList<QTableWidgetItem*>> rows;
    for (int row : order) {
        QList<QTableWidgetItem*> cells;
        for (int col = 0; col < columnCount(); ++col)
            cells.append(takeItem(row - 1, col));
        rows.append(cells);
    }
    for (int tableRow = 0; tableRow < rows.size(); ++tableRow)
        for (int col = 0; col < columnCount(); ++col)
            setItem(tableRow, col, rows.at(tableRow).at(col));
    --m_quiet;
}

void FlexGrid::sortColumn(int kind, bool descending)
{
    ++m_quiet;
    const int previous = g_sortKind;
    g_sortKind = kind;
    m_sortingKind = kind;
    const bool caseBlind = kind == SortStringNoCaseAscending || kind == SortStringNoCaseDescending;
    if (caseBlind) {
        for (int tableRow = 0; tableRow < rowCount(); ++tableRow)
            if (QTableWidgetItem* item = this->item(tableRow, m_col))
                g_foldedTexts.insert(item, item->text().toCaseFolded());
    }
    sortItems(m_col, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    g_foldedTexts.clear();
    g_sortKind = previous;
    m_sortingKind = 0;
    --m_quiet;
}
