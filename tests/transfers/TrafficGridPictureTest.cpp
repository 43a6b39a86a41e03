// The Traffic grids as drawn: every column at its alignment (at the top of the cell), and the
// progress pictures, refreshed every second, drawn as they are; an unchanged picture changes
// nothing.

#include "mainwindow/FlexGrid.h"
#include "mainwindow/GridConventions.h"
#include "support/DrawnCell.h"
#include "transfers/FlexTransferGrid.h"
#include "transfers/ProgressPicture.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QHeaderView>
#include <QProxyStyle>
#include <QSignalSpy>
#include <QStyleFactory>

namespace {

// Counts the tinted copies the application's style makes of pictures shown in a selected
// row (each is kept in the pixmap cache).
class CountingStyle : public QProxyStyle
{
public:
    explicit CountingStyle(int& generated)
        : QProxyStyle(QStyleFactory::create(QApplication::style()->name())), generated_(generated)
    {
    }
    QPixmap generatedIconPixmap(QIcon::Mode mode, const QPixmap& pixmap,
                                const QStyleOption* option) const override
    {
        ++generated_;
        return QProxyStyle::generatedIconPixmap(mode, pixmap, option);
    }

private:
    int& generated_;
};

// The application's style is a counting one while it lives.
struct CountedStyle
{
    CountedStyle() : previous(QApplication::style()->name())
    {
        QApplication::setStyle(new CountingStyle(generated));
    }
    ~CountedStyle() { QApplication::setStyle(previous); }
    QString previous;
    int generated = 0;
};

TEST(TrafficGridPicture, EveryColumnStandsAtTheTopLeftOrCentredAsTheGridsConventionsSay)
{
    for (const char* name : {"listDownloads", "listUploads"}) {
        SCOPED_TRACE(name);
        FlexGrid grid(QString::fromLatin1(name), TransferColumnCount);
        GridConventions::SetTransferGridHeaders(grid);
        FlexTransferGrid cells(grid);
        grid.setFocusPolicy(Qt::NoFocus); // no focus frame among the drawn pixels
        grid.verticalHeader()->setDefaultSectionSize(60);
        for (int col = 0; col < TransferColumnCount; ++col) {
            grid.setColumnWidth(col, 150);
            cells.SetTextMatrix(1, col, QStringLiteral("Wx"));
        }
        grid.resize(TransferColumnCount * 150 + 40, 200);
        grid.show();
        const char* expected[TransferColumnCount] = {"left top",   "left top",   "left top",
                                                     "centre top", "centre top", "centre top",
                                                     "centre top"};
        for (int col = 0; col < TransferColumnCount; ++col) {
            SCOPED_TRACE(col);
            EXPECT_EQ(DrawnCell::placeOf(grid, grid.model()->index(0, col)).toStdString(),
                      expected[col]);
        }
    }
}

TEST(TrafficGridPicture, AStandingTransferChangesNothingAndASelectedRowMakesNoCopies)
{
    CountedStyle style;
    FlexGrid grid(QStringLiteral("listUploads"), TransferColumnCount);
    FlexTransferGrid cells(grid);
    grid.resize(800, 200);
    grid.show();
    cells.SetTextMatrix(1, ColUser, QString());
    cells.SetTextMatrix(1, ColStarted, QStringLiteral("2026-12-18 23:59:00"));
    cells.SelectRow(1);
    const int width = cells.ColumnWidth(ColProgress);

    QSignalSpy changes(grid.model(), &QAbstractItemModel::dataChanged);
    for (int tick = 0; tick < 5; ++tick)
        cells.SetCellPicture(1, ColProgress, DrawProgress(0, 1, 0, 1, width));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(cells.CellPicture(1, ColProgress), DrawProgress(0, 1, 0, 1, width));

    // A running transfer: a new picture every second, each shown in the selected row.
    for (int tick = 1; tick <= 5; ++tick) {
        cells.SetCellPicture(1, ColProgress, DrawProgress(tick * 10, 100, tick, 10, width));
        const QImage shown = grid.grab().toImage();
        ASSERT_FALSE(shown.isNull());
    }
    EXPECT_EQ(changes.count(), 6);
    EXPECT_EQ(style.generated, 0);

    // The picture is on the screen: its blue bar at the cell's left.
    const QImage shown = grid.viewport()->grab().toImage();
    const QRect cell = grid.visualRect(grid.model()->index(0, ColProgress));
    const QColor left = shown.pixelColor(cell.left() + 2, cell.center().y());
    EXPECT_GT(left.blue(), 150) << left.name().toStdString();
    EXPECT_LT(left.red(), 100) << left.name().toStdString();

    cells.SetCellPicture(1, ColProgress, QImage());
    EXPECT_TRUE(cells.CellPicture(1, ColProgress).isNull());
}

} // namespace
