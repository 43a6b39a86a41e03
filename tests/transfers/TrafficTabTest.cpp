/*
 * Builds the Traffic tab on a main form with a transfer manager behind it, and checks that
 * captions, status picture, details box, pop-up menus and buttons follow the state of the
 * transfers. The tab puts functions of its own into the manager's hooks, so some tests call those
 * hooks directly while others run real downloads and read the grids. For real downloads the form's
 * timer reaches the manager through a shared service table. That table and the one for own ads
 * outlast a test, so both are reset before the fixture destroys the managers.
 */
#include "transfers/TrafficTab.h"

#include "mainwindow/FlexGrid.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/OwnAdsServices.h"
#include "mainwindow/TransferServices.h"
#include "platform/ShellOpen.h"
#include "support/Screenshot.h"
#include "TransferBusFixture.h"
#include "transfers/ProgressPicture.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>

namespace {

class TrafficTabTest : public TransferBusTest
{
protected:
    // The main window's monitor timer runs the monitor of `manager`.
    static void monitor(TransferManager& manager)
    {
        // The stored function only refers to the manager and does not keep it alive, so it must be
        // gone before the manager is; TearDown sees to that.
        transferServices().MonitorTransfers = [&manager] { manager.MonitorTransfers(); };
    }
    void TearDown() override
    {
        // The base class comes last because it destroys both managers. With the order turned
        // round, the service table would for a moment hold a reference to a dead manager.
        resetTransferServices();
        resetOwnAdsServices();
        TransferBusTest::TearDown();
    }
};

TEST_F(TrafficTabTest, GridCaptionsAreBoldAndCarryTheirAccessKeys)
{
    MainForm form;
    new TrafficTab(form, *buyer);
    const std::pair<QLabel*, const char*> captions[] = {{form.lblDownloads, "&Download"},
                                                        {form.lbl_Upload, "&Upload"}};
    for (const auto& [label, text] : captions) {
        EXPECT_EQ(label->text(), QString::fromLatin1(text));
        EXPECT_TRUE(label->font().bold()) << text;
    }
    // A QLabel turns the letter after "&" into a shortcut only when it has a buddy to pass the
    // focus to, so the text alone would not make the access key work.
    EXPECT_EQ(form.lblDownloads->buddy(), form.listDownloads);
    EXPECT_EQ(form.lbl_Upload->buddy(), form.listUploads);
}

TEST_F(TrafficTabTest, TheStatusPictureIsSetOnlyWhenItChangesOnAPanelFoundOnce)
{
    // The panel lies outside the form, beside it in the same frame, so the tab has to look it up
    // by its object name. The frame is the parent of both and deletes them.
    QWidget frame;
    auto* panel = new QLabel(&frame);
    panel->setObjectName(QStringLiteral("StatusBar1Panel2"));
    auto* form = new MainForm(&frame);
    new TrafficTab(*form, *buyer);
    const auto& show = buyer->Hooks().ShowStatusPicture;
    // Every call draws a new QImage. Two calls with 40 give equal pixels in separate images, so an
    // unchanged picture can be recognised only by comparing contents.
    const auto picture = [](int done) {
        return DrawProgressText(done, 100, 0, 10, 197, ProgressColours(), QStringLiteral("Bike"));
    };
    // A pixmap made anew from an image gets a new cache key even when its pixels are the same.
    // Equal keys therefore prove that neither label was set again, which comparing pixels could
    // not show.
    const auto shown = [&] {
        return std::pair(panel->pixmap().cacheKey(), form->picStatusProgress->pixmap().cacheKey());
    };

    show(picture(40));
    EXPECT_EQ(panel->pixmap().toImage(), picture(40));
    const auto first = shown();
    // The monitor's next seconds: the same picture, drawn again, changes nothing shown.
    for (int tick = 0; tick < 3; ++tick)
        show(picture(40));
    EXPECT_EQ(shown(), first);

    // A new picture goes to both places, on the panel found at first even under a new name.
    panel->setObjectName(QStringLiteral("renamed"));
    show(picture(60));
    EXPECT_NE(shown().first, first.first);
    EXPECT_NE(shown().second, first.second);
    EXPECT_EQ(panel->pixmap().toImage(), picture(60));
    EXPECT_EQ(form->picStatusProgress->pixmap().toImage(), picture(60));
    show(QImage());
    EXPECT_TRUE(panel->pixmap().isNull());
}

TEST_F(TrafficTabTest, ATabThatIsGoneLeavesNothingOfItsOwnInTheManagersHooks)
{
    MainForm form;
    auto* tab = new TrafficTab(form, *buyer);
    form.show();
    form.ShowTab(3);
    // Direction, row tag and visible box are set by hand here, as there is no download for
    // ShowDetails to show. A widget is visible only when its ancestors are, which is why the form
    // and its tab page are shown first.
    tab->DetailsDirection = kDownloadDirection;
    form.txtDetails->setProperty("Tag", QStringLiteral("1"));
    form.txtDetails->show();
    ASSERT_EQ(buyer->Hooks().DetailsRow(kDownloadDirection), 1);
    delete tab;
    // The monitor goes on ticking for the manager's rows: it reaches nothing of the tab.
    EXPECT_EQ(buyer->Hooks().DetailsRow(kDownloadDirection), -1);
    // The manager's hooks must stay callable after the tab is gone, and these calls must leave the
    // form's widgets as they were although the form itself still lives.
    buyer->Hooks().SetDetailsText(QStringLiteral("files"));
    buyer->Hooks().ShowStatusPicture(QImage(10, 10, QImage::Format_RGB32));
    EXPECT_TRUE(form.txtDetails->toPlainText().isEmpty());
    EXPECT_TRUE(form.picStatusProgress->pixmap().isNull());
}

TEST_F(TrafficTabTest, CommandsActOnTheFocusedGridsRows)
{
    MainForm form;
    auto* tab = new TrafficTab(form, *buyer);
    monitor(*buyer);
    // The window's monitor ticks every second.
    EXPECT_EQ(form.TimerTraffic->interval(), 1000);
    EXPECT_TRUE(form.TimerTraffic->isActive());
    // Row 1 is a download that completes and row 2 one whose seller stays silent, so an ended and
    // a running transfer stand side by side for the menu and button checks.
    writeShared(QStringLiteral("Red bike"), QStringLiteral("index.html"), "<html>ad</html>");
    seller->RestartListener();
    buyer->DownloadListing(contact(QStringLiteral("Red bike")), false,
                           hit(QStringLiteral("Red bike")), -1);
    ResultContact quiet = silentContact(QStringLiteral("Lamp"), QStringLiteral("ann"));
    buyer->DownloadListing(quiet, false, hit(QStringLiteral("Lamp")), -1);
    FlexGrid& grid = *form.listDownloads;
    ASSERT_TRUE(waitFor([&] { return grid.TextMatrix(1, ColProgress) == "Completed."; }));
    EXPECT_EQ(grid.TextMatrix(1, ColFileName), QStringLiteral("index.html"));

    // The pop-up menu of an ended and of a running download.
    ASSERT_TRUE(tab->PrepareDownloadsPopup(1));
    EXPECT_FALSE(tab->menuDownloadsCancel->isEnabled());
    EXPECT_TRUE(tab->menuDownloadsView->isEnabled());
    ASSERT_TRUE(tab->PrepareDownloadsPopup(2));
    EXPECT_TRUE(tab->menuDownloadsCancel->isEnabled());
    EXPECT_FALSE(tab->menuDownloadsView->isEnabled());
    EXPECT_FALSE(tab->PrepareUploadsPopup(1)); // no uploads on the buyer's side

    // The details box shows the row's file list.
    grid.setRow(1);
    // The box takes the grid's current row, set just above, and keeps it in its Tag. Hiding the
    // box writes -1 there, the value that stands for no row.
    tab->ShowDetails(kDownloadDirection);
    EXPECT_FALSE(form.txtDetails->isHidden());
    EXPECT_EQ(form.txtDetails->property("Tag").toString(), QStringLiteral("1"));
    EXPECT_TRUE(form.txtDetails->toPlainText().contains(QStringLiteral("index.html")));
    tab->HideDetails();
    EXPECT_EQ(form.txtDetails->property("Tag").toString(), QStringLiteral("-1"));

    // The browser view writes the downloaded ad's page and opens it.
    QStringList written;
    ownAdsServices().WriteFramePage = [&](const QString& title, const QString& seller,
                                          FramePageKind kind) {
        written << title + '|' + seller + '|' + QString::number(int(kind));
    };
    ownAdsServices().CurrentPageFile = [] { return QStringLiteral("/tmp/page.html"); };
    ShellOpen::Recorder opened;
    tab->ViewInBrowser();
    // The parts are title, seller and the number of the page kind, so the trailing 0 is the kind
    // the tab passed.
    EXPECT_EQ(written, QStringList{QStringLiteral("Red bike|sam|0")});
    EXPECT_EQ(opened.opened().size(), 1);

    // Before either grid had the focus the buttons do nothing.
    tab->TrafficClearClick();
    tab->TrafficCancelClick();
    // Three rows are the heading and two downloads. The empty progress text of row 2 shows that
    // the cancel button did not reach the running download.
    EXPECT_EQ(grid.Rows(), 3);
    EXPECT_EQ(grid.TextMatrix(2, ColProgress), QString());

    // Setting the focus marker by hand stands in for a click into the downloads grid; from here on
    // the buttons act on that grid.
    tab->TrafficFocus = 1;
    grid.setRow(2);
    tab->TrafficCancelClick();
    ASSERT_TRUE(waitFor([&] { return grid.TextMatrix(2, ColProgress) == "Cancelled."; }));
    tab->TrafficClearClick();
    // Both downloads have ended by now, so both are cleared. The grid still keeps the heading and
    // one blank row, which is why it has 2 rows while the table holds 0 records.
    EXPECT_EQ(grid.Rows(), 2);
    EXPECT_TRUE(grid.TextMatrix(1, ColUser).isEmpty());
    EXPECT_EQ(grid.TextMatrix(0, ColUser).trimmed(), QStringLiteral("User"));
    EXPECT_EQ(buyer->DownloadTable().Count(), 0);
}

TEST_F(TrafficTabTest, PictureOfBothSidesDuringTransfers)
{
    // One program both serves and fetches, so that both grids fill in one window.
    MainForm form;
    form.resize(1000, 700);
    new TrafficTab(form, *seller);
    monitor(*seller);
    form.ShowTab(3);
    writeShared(QStringLiteral("Red bike"), QStringLiteral("index.html"), "<html>ad</html>");
    writeShared(QStringLiteral("Red bike"), QStringLiteral("photo.jpg"), QByteArray(30000, 'p'));
    seller->RestartListener();
    seller->DownloadListing(contact(QStringLiteral("Red bike")), false,
                            hit(QStringLiteral("Red bike")), -1);
    // The title holds an ampersand and a tag, characters that a widget could take for a shortcut
    // or for markup, so that the picture shows how the grid draws them.
    ResultContact quiet = silentContact(QStringLiteral("Lamp & <b>desk"), QStringLiteral("ann"));
    seller->DownloadListing(quiet, false, hit(QStringLiteral("Lamp")), -1);
    // The seller's name replaces "Connecting..." in the user column, so waiting for it keeps the
    // picture from being taken before the second download is connected.
    ASSERT_TRUE(waitFor([&] {
        return form.listUploads->TextMatrix(1, ColProgress) == QStringLiteral("Completed.") &&
               form.listDownloads->TextMatrix(2, ColUser) == QStringLiteral("ann");
    }));
    // The variable is set only around the save, so that tests running later in the same process do
    // not inherit it.
    qputenv("BAZVIN_SCREENSHOT_DIR", TRANSFERS_SCREENSHOT_DIR);
    EXPECT_FALSE(Screenshot::save(form, QStringLiteral("traffic-tab")).isEmpty());
    qunsetenv("BAZVIN_SCREENSHOT_DIR");
}

} // namespace
