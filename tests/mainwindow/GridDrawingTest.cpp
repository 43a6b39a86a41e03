// What the grids draw: every column of every sortable grid kind with its alignment (general
// columns: text to the left, numbers to the right), and the pictures of data and header cells.
// (The Traffic grids' alignment is tested with their adapter, in tests/transfers.)

#include "mainwindow/FlexGrid.h"
#include "mainwindow/GridConventions.h"
#include "mainwindow/MainWindowGlobals.h"
#include "support/DrawnCell.h"

#include <gtest/gtest.h>
#include <QHeaderView>
#include <QPainter>
#include <QPixmap>

namespace {

constexpr int kCellWidth = 150;
constexpr int kRowHeight = 60;

// The grid of a kind, with wide and tall cells, a row of words and a row of numbers, shown.
void prepare(FlexGrid& grid, void (*headers)(FlexGrid&))
{
    headers(grid);
    grid.setFocusPolicy(Qt::NoFocus); // no focus frame among the drawn pixels
    grid.verticalHeader()->setDefaultSectionSize(kRowHeight);
    for (int col = 0; col < grid.Cols(); ++col)
        grid.setColumnWidth(col, kCellWidth);
    grid.AddItem(QStringList(grid.Cols(), QStringLiteral("Wx")));
    grid.AddItem(QStringList(grid.Cols(), QStringLiteral("42")));
    grid.RemoveItem(1); // the blank row
    grid.resize(grid.Cols() * kCellWidth + 40, 4 * kRowHeight);
    grid.show();
}

std::string drawn(FlexGrid& grid, int row, int col)
{
    return DrawnCell::placeOf(grid, grid.model()->index(row - 1, col)).toStdString();
}

struct Kind
{
    const char* name;
    int cols;
    void (*headers)(FlexGrid&);
    // Per column: "L", "C", "R" (vertically centred) or "G" (general).
    const char* alignments;
};

std::string expectedPlace(char alignment, bool number)
{
    switch (alignment) {
    case 'L':
        return "left middle";
    case 'C':
        return "centre middle";
    case 'R':
        return "right middle";
    default:
        return number ? "right middle" : "left middle";
    }
}

QImage solid(QColor colour)
{
    QPixmap pixmap(12, 12);
    pixmap.fill(colour);
    return pixmap.toImage();
}

// The box of the pixels of the cell's area in this colour.
QRect boxOf(const QImage& image, const QRect& area, QColor colour)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) == colour)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

TEST(GridDrawing, EveryColumnOfEverySortableGridKindStandsWhereItsAlignmentSays)
{
    const Kind kinds[] = {
        {"listResults", 13, GridConventions::SetListingGridHeaders, "LLLRGGGGGGGCG"},
        {"listDownloaded", 13, GridConventions::SetListingGridHeaders, "LLLRGGGGGGGCG"},
        {"listSavedAds", 13, GridConventions::SetListingGridHeaders, "LLLRGGGGGGGCG"},
        {"listsrchhist", 12, GridConventions::SetSearchGridHeaders, "RLLLLLGGGGGG"},
        {"listActiveAds", 12, GridConventions::SetOwnGridHeaders, "LLLLLRCLLLLL"},
        {"listInactiveAds", 12, GridConventions::SetOwnGridHeaders, "LLLLLRCLLLLL"},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        FlexGrid grid(QString::fromLatin1(kind.name), kind.cols);
        prepare(grid, kind.headers);
        for (int col = 0; col < kind.cols; ++col) {
            SCOPED_TRACE(col);
            EXPECT_EQ(drawn(grid, 1, col), expectedPlace(kind.alignments[col], false));
            EXPECT_EQ(drawn(grid, 2, col), expectedPlace(kind.alignments[col], true));
        }
    }
}

TEST(GridDrawing, ACellPictureStandsAtTheCellsLeftBeforeItsTextAndTheSortPictureOnItsHeader)
{
    FlexGrid grid(QStringLiteral("listsrchhist"), 12);
    prepare(grid, GridConventions::SetSearchGridHeaders);
    // The saved searches' flag stands in the Date cell, whose text is right-aligned, and in
    // a Keyword(s) cell, whose text is left-aligned: the text keeps clear of it either way.
    const QColor red(255, 0, 0);
    for (int col : {0, 1}) {
        grid.setRow(1);
        grid.setCol(col);
        grid.setCellPicture(QIcon(QPixmap::fromImage(solid(red))));
    }
    grid.setRow(0); // no data row selected: the picture is drawn as it is
    const QImage shown = grid.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (qEnvironmentVariableIsSet("GRID_DRAWING_PNG"))
        shown.save(qEnvironmentVariable("GRID_DRAWING_PNG"));
    for (int col : {0, 1}) {
        SCOPED_TRACE(col);
        const QRect cell = grid.visualRect(grid.model()->index(0, col));
        const QRect picture = boxOf(shown, cell, red);
        ASSERT_FALSE(picture.isEmpty());
        EXPECT_LE(picture.left() - cell.left(), 6);
        EXPECT_LE(std::abs(picture.center().y() - cell.center().y()), 2);
        // The text: the cell's other drawn pixels.
        QImage withoutPicture = shown;
        withoutPicture.fill(Qt::white);
        QPainter painter(&withoutPicture);
        painter.drawImage(cell.topLeft(), shown.copy(cell));
        painter.fillRect(picture, Qt::white);
        painter.end();
        const QRect text = DrawnCell::inkBox(withoutPicture, cell);
        ASSERT_FALSE(text.isEmpty());
        EXPECT_GT(text.left(), picture.right());
    }
    // Removing it leaves the cell's text alone in it.
    grid.setRow(1);
    grid.setCol(1);
    grid.setCellPicture(QIcon());
    grid.setRow(0);
    EXPECT_EQ(drawn(grid, 1, 1), "left middle");

    // A header click draws the sort picture on that column's header, and only there.
    const QImage before = grid.horizontalHeader()->grab().toImage();
    emit grid.horizontalHeader()->sectionPressed(2);
    GridConventions::SortGridByHeader(grid);
    const QImage after = grid.horizontalHeader()->grab().toImage();
    ASSERT_EQ(before.size(), after.size());
    QRect changed;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
    const int left = grid.horizontalHeader()->sectionViewportPosition(2);
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_GE(changed.left(), left);
    EXPECT_LT(changed.right(), left + grid.horizontalHeader()->sectionSize(2));
    resetMainWindowGlobals();
}
