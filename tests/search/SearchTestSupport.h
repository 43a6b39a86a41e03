/*
 * Runs each test against program state cleared on both sides of it: SetUp clears the globals,
 * installs the search services, builds the window and then puts recorders into the service tables.
 * Code under test calls those tables as usual, and the recorders append the arguments to lists
 * that the tests read afterwards. The helpers put ads, searches and hits straight into folders and
 * grids, so a test can start from a filled window without a server. A derived fixture calls this
 * SetUp first and this TearDown last, since both depend on the window's lifetime.
 */
#pragma once

// The search tests' fixture: a main window with its search side attached, fresh program
// state and folders, downloads and chats recorded instead of started.

#include "foundation/DataFileReports.h"
#include "foundation/ScopedXdgHome.h"
#include "foundation/ShowStatus.h"
#include "mainwindow/FlexGrid.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/MainFormHooks.h"
#include "mainwindow/MainWindowGlobals.h"
#include "mainwindow/OwnAdsServices.h"
#include "mainwindow/ResultRows.h"
#include "mainwindow/TransferServices.h"
#include "platform/Questions.h"
#include "search/SavedSearches.h"
#include "search/SearchGlobals.h"
#include "search/SearchTab.h"
#include "server/ReferenceData.h"
#include "server/RequestQueue.h"
#include "server/ServerGlobals.h"
#include "server/ServerLink.h"
#include "server/ServerNeighbours.h"
#include "support/ScopedProgramFolder.h"

#include <gtest/gtest.h>
#include <memory>
#include <QDir>
#include <QFile>
#include <QTimer>

// One recorded DownloadListing call. The members stand in the order of the callback's parameters
// because the recorder fills them by position.
struct StartedDownload
{
    ResultContact contact;
    bool view = false;
    ResultRow row;
    int16_t recordIndex = 0;
};

class SearchTabTest : public ::testing::Test
{
protected:
    // The order counts: resetAll clears the service tables, so it must run before anything is
    // installed in them, and the tab can only be looked up once the window exists.
    void SetUp() override
    {
        resetAll();
        InstallSearchServices();
        form = std::make_unique<MainForm>();
        tab = SearchTab::of(*form);
        // A fatal failure here makes googletest skip the test body but still run TearDown.
        ASSERT_NE(tab, nullptr);
        form->TimerMinute->stop(); // the tests tick it themselves
        // These lambdas capture the fixture but are stored in program-wide tables, which is why
        // TearDown resets the tables before the fixture is destroyed.
        transferServices().DownloadListing = [this](const ResultContact& contact, bool view,
                                                    const ResultRow& row, int16_t index) {
            downloads.append({contact, view, row, index});
        };
        transferServices().RequestChat = [this](const ResultContact& contact) {
            chats.append(contact);
        };
        ownAdsServices().WriteFramePage = [this](const QString& text, const QString& seller,
                                                 FramePageKind kind) {
            pages.append({text, seller, kind});
        };
    }

    void TearDown() override
    {
        // The window goes first, so its destructor still finds the globals as the test left them.
        form.reset();
        resetAll();
    }

    // Called before and after each test, so that a test neither starts with what an earlier one
    // left behind nor hands on its own state.
    static void resetAll()
    {
        ResetServerLink();
        RequestQueue::ResetRequestQueue();
        resetServerGlobals();
        resetServerNeighbours();
        resetTransferServices();
        resetOwnAdsServices();
        resetMainFormHooks();
        resetMainWindowGlobals();
        resetSearchState();
        resetReferenceTables();
        ClearStatusPanelTexts();
        DataFileReports::Reset();
    }

    // A file or folder path in the program folder.
    QString programPath(const QString& relative) const
    {
        return QDir(folder.path()).filePath(relative);
    }

    // An ad folder with its page, as a finished download leaves it.
    void makeAdFolder(const QString& relative)
    {
        // mkpath creates missing parents and also succeeds if the folder is already there.
        ASSERT_TRUE(QDir().mkpath(programPath(relative)));
        QFile page(programPath(relative + QStringLiteral("/index.html")));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write("<html>ad</html>");
    }

    // Ads of anna downloaded during this run, one Current Ads row each.
    void downloadAds(const QStringList& titles)
    {
        // The title doubles as the folder name: "Bike" gives download/anna/Bike/index.html and a
        // row titled Bike. A title must therefore be usable as a folder name.
        for (const QString& title : titles) {
            makeAdFolder(QStringLiteral("download/anna/") + title);
            ResultRows::AppendResultRow(*form->listDownloaded,
                                        adRow(title, QStringLiteral("anna")));
        }
    }

    // One Saved Searches row for each set of keywords.
    void saveSearches(const QStringList& keywords)
    {
        for (const QString& words : keywords) {
            SearchCriteria c;
            // A fixed date keeps the rows independent of the clock.
            c.SearchDate = QDateTime(QDate(2026, 3, 4), QTime(9, 15));
            c.Keywords = words;
            SavedSearches::AddSavedSearchRow(c, *form->listsrchhist);
        }
    }

    // A row as the ad grids hold it, all text: price and unit share one string, and the flag is a
    // letter. Only title and user vary between rows.
    static ResultRow adRow(const QString& title, const QString& user)
    {
        ResultRow row;
        row.Title = title;
        row.Description = QStringLiteral("Like new");
        row.User = user;
        row.Price = QStringLiteral("75.50 each");
        row.Category1 = QStringLiteral("Sports");
        row.Negotiable = QStringLiteral("Y");
        row.Date = QStringLiteral("2026-03-04");
        return row;
    }

    // The same sort of ad in typed form: price and unit are separate, the flag is a bool and the
    // date is a QDateTime at midnight.
    static OwnListing hit(const QString& title, const QString& user, double price = 10)
    {
        OwnListing l;
        l.Title = title;
        l.Description = QStringLiteral("desc");
        l.Price = price;
        l.Unit = QStringLiteral("each");
        l.UserName = user;
        l.Negotiable = true;
        l.Date = QDateTime(QDate(2026, 3, 4), QTime(0, 0));
        return l;
    }

    // Filled by position with the user before the title, the reverse of the parameters. Both are
    // QString, so a mix-up would still compile.
    static ResultContact contact(const QString& title, const QString& user)
    {
        return {user, title, QStringLiteral("127.0.0.1"), QStringLiteral("4000")};
    }

    // Shows a hit in the results grid as the server link does.
    static void showHit(const OwnListing& listing)
    {
        // Row and contact are added together, taking title and user from the same listing, so that
        // there is one matching contact for each row.
        serverNeighbours().AddSearchResultRow(listing);
        serverNeighbours().AddResultContact(contact(listing.Title, listing.UserName));
    }

    // The operation codes in the order of the queue's entries, so a test can compare the whole
    // queue with one list.
    static QList<int16_t> queuedOperations()
    {
        QList<int16_t> ops;
        for (const RequestQueue::RequestEntry& e : RequestQueue::queueState().RequestQueueEntries)
            ops << e.Operation;
        return ops;
    }

    // Declared ahead of the window: both folders are set up before SetUp builds it and outlive it.
    ScopedXdgHome xdg;
    ScopedProgramFolder folder;
    std::unique_ptr<MainForm> form;
    // Looked up from the window in SetUp and not freed here, so use it only while form exists.
    SearchTab* tab = nullptr;
    QList<StartedDownload> downloads;
    QList<ResultContact> chats;
    // The arguments of one WriteFramePage call, again filled by position.
    struct Page
    {
        QString text;
        QString seller;
        FramePageKind kind;
    };
    QList<Page> pages;
};
