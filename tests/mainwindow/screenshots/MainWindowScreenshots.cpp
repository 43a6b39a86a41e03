// Renders the main window's four tabs, filled with a few rows each, into PNG files.

#include "mainwindow/FlashMovie.h"
#include "mainwindow/FlexGrid.h"
#include "mainwindow/GridValues.h"
#include "mainwindow/Hints.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/ResultRows.h"
#include "server/ReferenceData.h"
#include "support/ScopedProgramFolder.h"
#include "support/Screenshot.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>

namespace {

// Builds one made-up hit from the values that differ between rows and fixes the rest: unit, seller
// type, state and country. The day is a day of November, so 1 to 30 give a valid date; the empty
// time makes Qt use midnight.
OwnListing listing(const char* title, const char* description, const char* user, double price,
                   const char* category, const char* city, int day)
{
    OwnListing hit;
    hit.Title = QString::fromUtf8(title);
    hit.Description = QString::fromUtf8(description);
    hit.UserName = QString::fromUtf8(user);
    hit.Price = price;
    hit.Unit = QStringLiteral("each");
    hit.Category1 = QString::fromUtf8(category);
    hit.SellerType = QStringLiteral("Private");
    hit.City = QString::fromUtf8(city);
    hit.State = QStringLiteral("ON");
    hit.Country = QStringLiteral("Canada");
    hit.Date = QDateTime(QDate(2026, 11, day), QTime());
    return hit;
}

// Fills the shared lookup tables that the test later resets. It runs before fillPickers, so the
// pickers are filled with these rows in place.
void fillReferenceTables()
{
    // Must stay a reference: assignments to a copy would not reach the shared tables.
    ReferenceTables& tables = referenceTables();
    tables.Countries = {{QStringLiteral("Canada"), 2}, {QStringLiteral("United States"), 1}, {}};
    // Ontario carries 2, the number of Canada above. In the same way Bicycles below carries 1, the
    // number of Vehicles, and Vehicles carries 0.
    tables.Regions = {{QStringLiteral("Ontario"), 2, QStringLiteral("ON")}, {}};
    tables.ServerCategories = {
        {1, QStringLiteral("Vehicles"), 0}, {2, QStringLiteral("Bicycles"), 1}, {}};
}

// Puts rows straight into six grids of the form, so no search, server or peer takes part. The form
// must already exist; the test has also filled its pickers by then.
void fillGrids(MainForm& form)
{
    const OwnListing hits[] = {
        listing("Road bike", "Steel frame, 56 cm, new tyres", "velo_ann", 240, "Vehicles", "Ottawa",
                3),
        listing("<b>Lamp</b>\tdesk", "Mark-up and a TAB stay in their cells", "lights", 15.5,
                "Home", "Toronto", 9),
        listing("Canoe", "Cedar strip, 16 ft", "paddler", 1200, "Sports", "Kingston", 1),
    };
    // Row and contact go in as a pair with the same user name and title, one pair for each hit.
    for (const OwnListing& hit : hits) {
        ResultRows::AddSearchResultRow(*form.listResults, hit);
        ResultRows::AddResultContact(
            {hit.UserName, hit.Title, QStringLiteral("10.0.0.2"), QStringLiteral("12000")});
    }
    ResultRow downloaded = ResultRows::RowOfHit(hits[0]);
    // The title is set again from the hit, so both grids below show Road bike whatever RowOfHit
    // puts in that field.
    downloaded.Title = hits[0].Title;
    ResultRows::AppendResultRow(*form.listDownloaded, downloaded);
    ResultRows::AppendResultRow(*form.listSavedAds, downloaded);

    form.listsrchhist->AddItem({GridValues::DateText(QDateTime(QDate(2026, 11, 2), QTime())),
                                QStringLiteral("bike"), QString(), QStringLiteral("Vehicles")});
    // Removal follows the add, so the grid still holds the new row when row 1 goes. This relies on
    // AddItem appending behind row 1; a row inserted at 1 would itself be removed. The two grids
    // below use the same order.
    form.listsrchhist->RemoveItem(1);
    form.listActiveAds->AddItem({QStringLiteral("Winter tyres"), QStringLiteral("Set of four"),
                                 QStringLiteral("Vehicles"), QString(), QString(),
                                 QStringLiteral("300.00 set")});
    form.listActiveAds->RemoveItem(1);
    // Cells are finished texts, percentage and thousands separator included, so no real transfer
    // has to run.
    form.listDownloads->AddItem({QStringLiteral("velo_ann"), QStringLiteral("Road bike"),
                                 QStringLiteral("front.jpg"), QStringLiteral("60%"),
                                 QStringLiteral("2/3"), QStringLiteral("81,920")});
    form.listDownloads->RemoveItem(1);
}

// A banner as the banner server would send it: an image of 468 x 60 pixels.
QByteArray bannerImage()
{
    // A new QImage has undefined pixels; the fill over the whole rectangle below gives each one a
    // value.
    QImage image(468, 60, QImage::Format_RGB32);
    QPainter painter(&image);
    // Both ends have y 0, so the colour changes from left to right only. Halfway, at x 234, it is
    // (75, 140, 200).
    QLinearGradient gradient(0, 0, 468, 0);
    gradient.setColorAt(0, QColor(30, 90, 160));
    gradient.setColorAt(1, QColor(120, 190, 240));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::white);
    painter.drawText(image.rect(), Qt::AlignCenter,
                     QStringLiteral("Banner: an image, never a program"));
    // Painting must be finished before the image is encoded, and the painter would otherwise stay
    // active until the function returns.
    painter.end();
    return Screenshot::pngBytes(image);
}

} // namespace

TEST(MainWindowScreenshots, EachTab)
{
    // As the first local it is destroyed last, after the frame, so the folder outlasts the window.
    ScopedProgramFolder folder;
    QFile help(Hints::HelpFile());
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.write("[Default]\r\nDefault=Rest the mouse on any part of Bazvin to see what it does.\r\n"
               "[SEARCH]\r\nOPEN=Search: find listings on the marketplace.\r\n"
               "[SAVED]\r\nOPEN=Saved: your saved searches and saved ads.\r\n"
               "[SELL]\r\nOPEN=Sell: your own ads.\r\n"
               "[TRAFFIC]\r\nOPEN=Traffic: the ads you download and the ads others download from "
               "you.\r\n");
    // Closing flushes the buffered text to disk before the hints are switched on.
    help.close();
    fillReferenceTables();

    QMainWindow frame;
    frame.setWindowTitle(QStringLiteral("Bazvin"));
    auto* workspace = new QMdiArea(&frame);
    frame.setCentralWidget(workspace);
    frame.statusBar()->hide();
    // A fixed size keeps the four pictures alike in dimensions.
    frame.resize(1100, 760);
    auto* form = new MainForm;
    form->attachTo(workspace, frame.menuBar(), frame.statusBar());
    form->fillPickers();
    form->cboCountry->setCurrentIndex(0);
    form->cboCategory1->setCurrentIndex(0);
    fillGrids(*form);
    form->ShockwaveFlash1->setMovieData(QStringLiteral("http://banners.example/bz0.swf"),
                                        bannerImage());
    frame.show();
    form->menuHints_Click();

    // The index is the tab number, so the order here must follow the tabs and the loop bound must
    // match the length.
    const char* const names[] = {"mainform-search", "mainform-saved", "mainform-sell",
                                 "mainform-traffic"};
    for (int tab = 0; tab < 4; ++tab) {
        form->ShowTab(tab);
        // Tab 2, the sell tab, needs its edit area laid out after it is shown and before the
        // picture is taken.
        if (tab == 2)
            form->LayoutSellEdit();
        const QString path = Screenshot::save(frame, QString::fromLatin1(names[tab]));
        ASSERT_FALSE(path.isEmpty());
        // A rough check that a real picture was written; the pixels are not compared.
        EXPECT_GT(QFileInfo(path).size(), 1000);
    }
    // The second click pairs with the one before the loop. The resets then keep hints and tables
    // from leaking into later tests in this process.
    form->menuHints_Click();
    Hints::resetHintState();
    resetReferenceTables();
}
