/*
 * Gives each test a window whose traffic ends up as text that can be compared. SetUp clears the
 * shared global state, fills the tables, builds the window and then puts stubs in the request
 * runners and the page writer; the stubs append to the two string lists or flip the login flag. A
 * test adds listings to the shared store, calls fill() to bring them into the grids, acts on the
 * window and reads the lists. TearDown destroys the window before it resets the globals.
 */
#pragma once

// The Sell tab tests' fixture: a main window with its Sell tab attached over a fresh program
// folder, a small category and country table, and the server requests recorded instead of
// sent.

#include "ads/SellTab.h"
#include "AdsTestSupport.h"
#include "mainwindow/FlexGrid.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/MainFormHooks.h"
#include "mainwindow/MainWindowGlobals.h"
#include "mainwindow/OwnAdsServices.h"
#include "mainwindow/TransferServices.h"
#include "platform/ProgramFolder.h"
#include "platform/Questions.h"
#include "platform/Wait.h"
#include "server/RequestQueue.h"
#include "server/ServerGlobals.h"
#include "server/ServerNeighbours.h"

#include <memory>
#include <QHeaderView>
#include <QMenu>
#include <QTest>

class SellTabTest : public AdsTest
{
protected:
    void SetUp() override
    {
        AdsTest::SetUp();
        // The resets come before everything else, since they would throw away the runners and
        // services replaced at the end of this method.
        resetSellSide();
        fillReferenceTables();
        InstallSellTab();
        form = std::make_unique<MainForm>();
        form->resize(1000, 700);
        tab = SellTab::of(*form);
        auto& run = RequestQueue::runners();
        // Login succeeds at once and without a connection; the flag is all that the queue's
        // session consists of here.
        run.LoginToServer = [] { serverGlobals().LoggedIn = true; };
        run.SayGoodbye = [] { serverGlobals().LoggedIn = false; };
        // A removal is noted as "remove Bike" and a posting as "post Bike", in the order the queue
        // runs them, so a test can check the sequence too.
        run.RemoveListings = [this](const QString& title) { sent << "remove " + title; };
        run.PostListingByTitle = [this](const QString& title) { sent << "post " + title; };
        // Notes the kind's number and the text, for example "1 Bike" for kind 1. The middle
        // argument is ignored.
        ownAdsServices().WriteFramePage = [this](const QString& text, const QString&,
                                                 FramePageKind kind) {
            pages << QString::number(int(kind)) + ' ' + text;
        };
    }

    void TearDown() override
    {
        // The window goes while the services and hooks it was built with are still in place.
        form.reset();
        resetSellSide();
        AdsTest::TearDown();
    }

    // Runs before and after each test, so a test neither inherits global state nor leaves any
    // behind.
    static void resetSellSide()
    {
        RequestQueue::ResetRequestQueue();
        resetServerGlobals();
        resetServerNeighbours();
        resetTransferServices();
        resetOwnAdsServices();
        resetMainFormHooks();
        resetMainWindowGlobals();
    }

    static void fillReferenceTables()
    {
        ReferenceTables& t = referenceTables();
        t.Countries = {{QStringLiteral("Canada"), 2}, {QStringLiteral("United States"), 1}, {}};
        // The number ties a region to its country: Ontario and Quebec carry Canada's 2, Ohio
        // carries the United States' 1.
        t.Regions = {{QStringLiteral("Ontario"), 2, QStringLiteral("ON")},
                     {QStringLiteral("Quebec"), 2, QStringLiteral("QC")},
                     {QStringLiteral("Ohio"), 1, QStringLiteral("OH")},
                     {}};
        // The last number is the id of the parent category, 0 at the top level. Road points to 2,
        // Bicycles, which points to 1, Vehicles: the chain that listing() uses.
        t.ServerCategories = {{1, QStringLiteral("Vehicles"), 0},
                              {2, QStringLiteral("Bicycles"), 1},
                              {3, QStringLiteral("Road"), 2},
                              {4, QStringLiteral("Home"), 0},
                              {}};
    }

    // Categories, region and country are taken from the tables above, so keep them in step. The
    // date is fixed to keep results the same on every run.
    static OwnListing listing(const QString& title, bool active, double price = 10,
                              const QString& unit = QStringLiteral("each"))
    {
        OwnListing l;
        l.Title = title;
        l.Description = title + QStringLiteral(" for sale");
        l.Price = price;
        l.Unit = unit;
        l.Category1 = QStringLiteral("Vehicles");
        l.Category2 = QStringLiteral("Bicycles");
        l.Category3 = QStringLiteral("Road");
        l.City = QStringLiteral("Ottawa");
        l.State = QStringLiteral("Ontario");
        l.Country = QStringLiteral("Canada");
        l.SellerType = QStringLiteral("Private");
        l.Date = QDateTime(QDate(2026, 3, 4), QTime(0, 0));
        l.Active = active;
        return l;
    }

    // Listings with their ad folders and pages (the page carries the marked values).
    void addListings(const QList<OwnListing>& listings)
    {
        for (const OwnListing& l : listings) {
            OwnListings().append(l);
            // A title that gives no folder still enters the store, but gets no folder and no page.
            if (const auto folder = AdFolder(l.Title)) {
                QDir().mkpath(*folder);
                TestFiles::write(*folder + QStringLiteral("/index.html"), adPage());
            }
        }
    }

    // The values agree with listing()'s defaults: Private, 10.00 and each. A listing made with
    // another price or unit still gets this same page. The negotiable pair is empty but present,
    // so that a value can be put there later.
    static QByteArray adPage()
    {
        return "<p><!--sellertype//-->Private<!--sellertype//--> "
               "<!--price//-->$10.00<!--price//--> <!--negotiable//--><!--negotiable//--> "
               "<!--item//-->old<!--item//--> <!--uos//-->each<!--uos//--></p>";
    }

    // Starts at row 1 to leave out the header; a grid without data rows gives an empty list.
    static QStringList column(const FlexGrid& grid, int col = 0)
    {
        QStringList texts;
        for (int row = 1; row < grid.Rows(); ++row)
            texts << grid.TextMatrix(row, col);
        return texts;
    }

    // Clicks a data row as the user does (the grid hears of it, the selection changes).
    static void clickRow(FlexGrid& grid, int row, Qt::KeyboardModifiers modifiers = {})
    {
        // Grid rows count the header and model rows do not, hence the minus one: row 1 is model
        // row 0. The rectangle is in viewport coordinates, so the click goes to the viewport.
        const QRect cell = grid.visualRect(grid.model()->index(row - 1, 0));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, modifiers, cell.center());
    }

    // Lets the request queue run what was queued (online only).
    static bool drainQueue()
    {
        // Gives false if entries remain or a request is still running after 20 seconds.
        return Wait::pumpUntil(
            [] {
                const auto& q = RequestQueue::queueState();
                return q.RequestQueueEntries.isEmpty() && q.RunningId == 0;
            },
            QDeadlineTimer(20000));
    }

    // Call it after addListings, which touches the store and the disk but not the grids.
    void fill() { ownAdsServices().FillSellGrids(form->listActiveAds, form->listInactiveAds); }

    std::unique_ptr<MainForm> form;
    // Obtained from the form in SetUp and not owned here.
    SellTab* tab = nullptr;
    QStringList sent;
    QStringList pages;
};
