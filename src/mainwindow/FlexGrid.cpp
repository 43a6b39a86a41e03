#include "mainwindow/FlexGrid.h"

#include "foundation/WindowHelpers.h"
#include "mainwindow/FlexGridDelegate.h"

#include <algorithm>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopeGuard>

namespace {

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

// What a sort kind orders a column's cells by, made once per sort rather than per comparison.
struct SortKey
{
    QString text;
    std::optional<double> number;
};

} // namespace

FlexGridRows::FlexGridRows(FlexGrid& grid) : m_model(grid.gridModel()) {}

void FlexGridRows::append(QStringList cells, int32_t rowData)
{
    m_rows.push_back(m_model.makeRow(std::move(cells)));
    FlexGridModel::setRowData(m_rows.back(), rowData);
}

void FlexGridRows::setValue(int col, std::optional<double> value)
{
    if (!m_rows.empty())
        m_model.setRowValue(m_rows.back(), col, value);
}

FlexGrid::FlexGrid(const QString& name, int cols, QWidget* parent)
    : QTableView(parent), m_model(new FlexGridModel(this))
{
    setObjectName(name);
    setModel(m_model);
    setItemDelegate(new FlexGridDelegate(this));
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
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                onUserCurrentChanged(current.row(), current.column());
            });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (m_quiet != 0)
            return;
        // A key moves the selection before the current cell: the owner's handler must
        // read the new row.
        onUserCurrentChanged(currentIndex().row(), currentIndex().column());
        emit SelChange();
    });
}

void FlexGrid::setRows(int rows)
{
    ++m_quiet;
    m_model->setRows(rows);
    --m_quiet;
    m_row = std::min(m_row, std::max(1, Rows() - 1));
    m_rowSel = std::min(m_rowSel, std::max(1, Rows() - 1));
}

void FlexGrid::setCols(int cols)
{
    ++m_quiet;
    m_model->setCols(cols);
    m_twips.resize(Cols(), -1);
    --m_quiet;
}

QString FlexGrid::TextMatrix(int row, int col) const
{
    return m_model->text(row, col);
}

void FlexGrid::setTextMatrix(int row, int col, const QString& text)
{
    m_model->setText(row, col, text);
}

std::optional<double> FlexGrid::CellValue(int row, int col) const
{
    return m_model->value(row, col);
}

void FlexGrid::setCellValue(int row, int col, std::optional<double> value)
{
    m_model->setValue(row, col, value);
}

void FlexGrid::setValueReader(int col, ValueReader reader)
{
    m_model->setValueReader(col, std::move(reader));
}

int32_t FlexGrid::RowData(int row) const
{
    return m_model->rowData(row);
}

void FlexGrid::setRowData(int row, int32_t value)
{
    m_model->setRowData(row, value);
}

int FlexGrid::ColAlignment(int col) const
{
    return m_model->alignment(col);
}

void FlexGrid::setColAlignment(int col, int alignment)
{
    m_model->setAlignment(col, alignment);
}

int FlexGrid::ColWidth(int col) const
{
    // The width as set in twips, until the user drags the column.
    const int twips = m_twips.value(col, -1);
    if (twips >= 0 && TwipsToPixelsX(twips) == columnWidth(col))
        return twips;
    return columnWidth(col) * TwipsPerPixelX();
}

void FlexGrid::setColWidth(int col, int twips)
{
    if (col < 0 || col >= Cols())
        return;
    m_twips[col] = std::max(0, twips);
    setColumnWidth(col, TwipsToPixelsX(std::max(0, twips)));
}

QIcon FlexGrid::CellPicture() const
{
    return m_model->picture(m_row, m_col);
}

void FlexGrid::setCellPicture(const QIcon& picture)
{
    m_model->setPicture(m_row, m_col, picture);
}

QImage FlexGrid::CellImage(int row, int col) const
{
    return row > 0 ? m_model->image(row, col) : QImage();
}

void FlexGrid::setCellImage(int row, int col, const QImage& picture)
{
    if (row > 0)
        m_model->setImage(row, col, picture);
}

bool FlexGrid::CellFontItalic() const
{
    return m_model->italic(m_row, m_col);
}

void FlexGrid::setCellFontItalic(bool italic)
{
    m_model->setItalic(m_row, m_col, italic);
}

bool FlexGrid::CellFontBold() const
{
    return m_model->bold(m_row, m_col);
}

void FlexGrid::setCellFontBold(bool bold)
{
    m_model->setBold(m_row, m_col, bold);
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
    selectionModel()->setCurrentIndex(
        model()->index(m_rowSel - 1 >= 0 ? m_rowSel - 1 : 0, m_colSel),
        QItemSelectionModel::NoUpdate);
    const QModelIndex topLeft = model()->index(top - 1, left);
    const QModelIndex bottomRight = model()->index(bottom - 1, right);
    if (topLeft.isValid() && bottomRight.isValid())
        selectionModel()->select(QItemSelection(topLeft, bottomRight), QItemSelectionModel::Select);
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
    QTableView::mousePressEvent(event);
    emit MouseDown(event->button());
    if (event->button() == Qt::LeftButton)
        emit Click();
}

void FlexGrid::showEvent(QShowEvent* event)
{
    QTableView::showEvent(event);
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
    QTableView::mouseMoveEvent(event);
}

void FlexGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        // A second press of another button counts as a press of its own.
        mousePressEvent(event);
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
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
        QTableView::keyPressEvent(event);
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
        QTableView::contextMenuEvent(event);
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
    QTableView::focusInEvent(event);
    if (m_row == 0 && currentIndex().isValid() && !selectionModel()->hasSelection())
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    --m_quiet;
}

void FlexGrid::AddItem(const QStringList& cells, int index)
{
    FlexGridRows row(*this);
    row.append(cells);
    AddRows(std::move(row), index);
}

void FlexGrid::AddRows(FlexGridRows&& rows, int index)
{
    if (&rows.m_model != m_model)
        return; // rows made for another grid, whose value columns may differ
    const int before = index >= 1 && index < Rows() ? index : Rows();
    ++m_quiet;
    m_model->insertRows(before, std::move(rows.m_rows));
    --m_quiet;
    rows.m_rows.clear();
}

void FlexGrid::RemoveItem(int row)
{
    RemoveItems(row, 1);
}

void FlexGrid::RemoveItems(int row, int count)
{
    if (row < 1 || row >= Rows() || Rows() <= 2 || count < 1)
        return;
    // The last data row stays, as the grid control keeps it.
    count = std::min(count, Rows() - row);
    count = std::min(count, Rows() - 2);
    ++m_quiet;
    m_model->removeRows(row, count);
    --m_quiet;
    clampCurrentRows();
}

void FlexGrid::clampCurrentRows()
{
    m_row = std::clamp(m_row, 1, Rows() - 1);
    m_rowSel = std::clamp(m_rowSel, 1, Rows() - 1);
}

void FlexGrid::Clear()
{
    ++m_quiet;
    m_model->clearCells();
    --m_quiet;
}

void FlexGrid::Sort(int kind, bool customDescending)
{
    if (kind == SortNone || Rows() < 3 || m_col < 0 || m_col >= Cols())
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
    std::vector<int> order;
    for (int row = 1; row < Rows(); ++row)
        order.push_back(row);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        int result = m_compare(a, b);
        if (result == 0) {
            result = compareValues(CellValue(a, m_col), CellValue(b, m_col));
            if (descending)
                result = -result;
        }
        return result < 0;
    });
    putInOrder(std::move(order));
}

void FlexGrid::sortColumn(int kind, bool descending)
{
    // One key per row, made before the sort: the folded text of a case-blind sort, the number
    // of a numeric one, the value of a custom one.
    std::vector<SortKey> keys(static_cast<size_t>(Rows()));
    for (int row = 1; row < Rows(); ++row) {
        SortKey& key = keys[size_t(row)];
        switch (kind) {
        case SortCustom:
            key.number = CellValue(row, m_col);
            break;
        case SortNumericAscending:
        case SortNumericDescending:
            key.number = plainNumber(TextMatrix(row, m_col));
            break;
        case SortStringNoCaseAscending:
        case SortStringNoCaseDescending:
            key.text = TextMatrix(row, m_col).toCaseFolded();
            break;
        case SortGenericAscending:
        case SortGenericDescending:
            key.text = TextMatrix(row, m_col);
            key.number = plainNumber(key.text);
            break;
        default:
            key.text = TextMatrix(row, m_col);
            break;
        }
    }
    const auto less = [kind, &keys](int rowA, int rowB) {
        const SortKey& a = keys[size_t(rowA)];
        const SortKey& b = keys[size_t(rowB)];
        switch (kind) {
        case SortCustom:
        case SortNumericAscending:
        case SortNumericDescending:
            return compareValues(a.number, b.number) < 0;
        case SortGenericAscending:
        case SortGenericDescending:
            if (a.number && b.number)
                return *a.number < *b.number;
            return a.text < b.text;
        default:
            return a.text < b.text;
        }
    };
    std::vector<int> order;
    for (int row = 1; row < Rows(); ++row)
        order.push_back(row);
    // Equal cells keep their order either way.
    if (descending)
        std::stable_sort(order.begin(), order.end(), [&less](int a, int b) { return less(b, a); });
    else
        std::stable_sort(order.begin(), order.end(), less);
    putInOrder(std::move(order));
}

void FlexGrid::putInOrder(std::vector<int> order)
{
    ++m_quiet;
    m_model->reorder(order);
    --m_quiet;
}
