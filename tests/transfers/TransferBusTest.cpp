/*
 * Runs listing transfers between a selling and a buying manager, with the real component programs
 * started by a private bus, and checks grids, tables, counts, hooks and status texts from start to
 * end. A seller has to listen before a buyer can reach it, and the timer's ticks then carry the
 * state forward while the tests pump events. Record i of a table is shown in grid row i + 1, below
 * the heading. Failures are made from outside: silent or hand-driven sellers, closed ports, and
 * signals to the component programs. Tests about deadlines replace the manager's clock, so that a
 * minute passes at once.
 */
#include "foundation/GuardedPath.h"
#include "foundation/ShowStatus.h"
#include "HandSeller.h"
#include "peer/protocol/PeerProtocol.h"
#include "platform/Questions.h"
#include "support/TestFiles.h"
#include "TransferBusFixture.h"

#include <chrono>
#include <csignal>
#include <QDBusConnectionInterface>
#include <QTcpSocket>

namespace {

// Follows one listing of two files through both managers. The hooks are set before the download
// starts, because the icon is switched on at its start.
TEST_F(TransferBusTest, ListingDownloadsWithRowsOnBothSidesAndTheViewPage)
{
    QByteArray photo(40000, 'p');
    writeShared(QStringLiteral("Red bike"), QStringLiteral("index.html"), "<html>ad</html>");
    writeShared(QStringLiteral("Red bike"), QStringLiteral("photo.jpg"), photo);
    QList<ResultRow> downloaded;
    QStringList viewed;
    buyer->Hooks().AppendDownloaded = [&](const ResultRow& row) { downloaded << row; };
    buyer->Hooks().ViewDownloadedAd = [&](const QString& title, const QString& seller) {
        viewed << title + '/' + seller;
    };
    QList<bool> icons;
    buyer->Hooks().ShowTransferIcon = [&](bool on) { icons << on; };

    seller->RestartListener();
    ASSERT_FALSE(serverGlobals().ListenPortText.isEmpty());
    buyer->DownloadListing(contact(QStringLiteral("Red bike")), true,
                           hit(QStringLiteral("Red bike")), -1);
    // DownloadListing returns while the transfer is still running: record, count and grid row are
    // there at once, and the user column says "Connecting..." until the seller's name takes its
    // place.
    ASSERT_EQ(buyer->DownloadTable().Count(), 1);
    EXPECT_EQ(buyer->CountActiveTransfers(), 1);
    EXPECT_EQ(buyerDownloads.TextMatrix(1, ColUser), QStringLiteral("Connecting..."));
    EXPECT_FALSE(buyerDownloads.TextMatrix(1, ColStarted).isEmpty());

    ASSERT_TRUE(waitFor([&] { return buyer->DownloadTable().At(0).Finished; }));
    EXPECT_EQ(buyerDownloads.TextMatrix(1, ColUser), QStringLiteral("sam"));
    EXPECT_EQ(buyerDownloads.TextMatrix(1, ColTitle), QStringLiteral("Red bike"));
    EXPECT_EQ(buyerDownloads.TextMatrix(1, ColProgress), QStringLiteral("Completed."));
    EXPECT_EQ(buyerDownloads.TextMatrix(1, ColFile), QStringLiteral("2 of 2"));
    // The page "<html>ad</html>" has 15 bytes and the photo 40000, so the total covers both files
    // and not just the last one.
    EXPECT_EQ(buyerDownloads.TextMatrix(1, ColBytes), QStringLiteral("40015 of 40015"));
    // A record has a key only while its transfer runs; an ended download has lost it, and a
    // locally queued one has none yet.
    EXPECT_TRUE(buyer->DownloadTable().At(0).Key.isEmpty());
    EXPECT_EQ(buyer->CountActiveTransfers(), 0);
    ASSERT_EQ(downloaded.size(), 1);
    EXPECT_EQ(downloaded[0].Title, QStringLiteral("Red bike"));
    EXPECT_EQ(viewed, QStringList{QStringLiteral("Red bike/sam")});
    // The icon goes on once and off once for the whole listing, not once for each file.
    EXPECT_EQ(icons, (QList<bool>{true, false}));
    // Files land in the download root under the seller's name and then the listing's title, which
    // is why both names have to be fit for use as folder names.
    QFile page(GuardedPath::rootPath(GuardedPath::Root::Download) +
               QStringLiteral("/sam/Red bike/photo.jpg"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_EQ(page.readAll(), photo);

    // The seller's side: one upload row that ends completed with the buyer's name.
    ASSERT_TRUE(waitFor(
        [&] { return sellerUploads.TextMatrix(1, ColProgress) == QStringLiteral("Completed."); }));
    EXPECT_EQ(sellerUploads.TextMatrix(1, ColUser), QStringLiteral("zoe"));
    // The upload row's title ends in one backslash (two in the literal), unlike the title in the
    // buyer's row.
    EXPECT_EQ(sellerUploads.TextMatrix(1, ColTitle), QStringLiteral("Red bike\\"));
    EXPECT_EQ(seller->CountActiveUploads(), 0);
    EXPECT_TRUE(seller->UploadTable().At(0).DetailsText.contains(QStringLiteral("photo.jpg")));
}

TEST_F(TransferBusTest, HostileNamesAreRefusedBeforeAnythingIsDeleted)
{
    const QString root = GuardedPath::rootPath(GuardedPath::Root::Download);
    // These two folders are the bait. Used unchecked, the title "../keep" below the seller's
    // folder would lead to the first one, and so would the seller "." or an empty seller with the
    // title "keep".
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/keep")));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/sam/keep")));
    const QString hostile[] = {QStringLiteral(".."),
                               QStringLiteral("../keep"),
                               QStringLiteral("a/b"),
                               QStringLiteral("a\\b"),
                               QString(),
                               QStringLiteral("x") + QChar(0) + QStringLiteral("y"),
                               QStringLiteral(".")};
    for (const QString& name : hostile) {
        // Each name is tried once as the title and once as the seller, since both become part of
        // the path.
        buyer->DownloadListing(contact(name), false, hit(name), -1);
        buyer->DownloadListing(contact(QStringLiteral("keep"), name), false, hit(name), -1);
    }
    EXPECT_EQ(buyer->DownloadTable().Count(), 0);
    // An untouched grid has two rows, the heading and a blank one, so 2 means that no row was
    // added.
    EXPECT_EQ(buyerDownloads.Rows(), 2);
    EXPECT_TRUE(buyerDownloads.TextMatrix(1, ColUser).isEmpty());
    EXPECT_TRUE(QDir(root + QStringLiteral("/keep")).exists());
    EXPECT_TRUE(QDir(root + QStringLiteral("/sam/keep")).exists());
}

TEST_F(TransferBusTest, QueuedDownloadStartsWhenTheRunningOneIsCancelled)
{
    // A limit of 0 still lets one transfer run; the second download is the one that has to wait.
    setSetting(Literals::SettingMaxTransfers, QStringLiteral("0"));
    writeShared(QStringLiteral("Lamp"), QStringLiteral("index.html"), "lamp");
    seller->RestartListener();
    // Nobody listens on the first seller's port: the download keeps trying to connect.
    ResultContact absent = contact(QStringLiteral("Red bike"), QStringLiteral("ann"));
    // Listening on port 0 makes the system pick a free port. Closing the server again leaves a
    // number at which a connection is refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    absent.RemotePort = QString::number(closed.serverPort());
    closed.close();
    buyer->DownloadListing(absent, false, hit(QStringLiteral("Red bike")), -1);
    buyer->DownloadListing(contact(QStringLiteral("Lamp")), false, hit(QStringLiteral("Lamp")), -1);
    ASSERT_EQ(buyer->DownloadTable().Count(), 2);
    EXPECT_EQ(buyerDownloads.TextMatrix(2, ColProgress), QStringLiteral("Locally Queued"));
    EXPECT_EQ(buyerDownloads.TextMatrix(2, ColUser), QStringLiteral("sam"));
    // A download queued on this side has not been started, so it has no key and does not count as
    // active.
    EXPECT_TRUE(buyer->DownloadTable().At(1).Key.isEmpty());
    EXPECT_TRUE(buyer->DownloadTable().At(1).Queued);
    EXPECT_EQ(buyer->CountActiveTransfers(), 1);

    // Stays queued while the first one runs.
    Wait::pumpFor(2500);
    // The wait spans at least two of the monitor's one-second ticks, so the monitor had its chance
    // to start the second download too early.
    EXPECT_TRUE(buyer->DownloadTable().At(1).Queued);

    buyerDownloads.SelectRow(1);
    // The index is passed by reference. With -1 the manager takes the selected row and writes back
    // the record it found: row 1 gives index 0.
    int index = -1;
    buyer->CancelDownload(index);
    EXPECT_EQ(index, 0);
    ASSERT_TRUE(waitFor(
        [&] { return buyerDownloads.TextMatrix(2, ColProgress) == QStringLiteral("Completed."); }));
    EXPECT_EQ(buyerDownloads.TextMatrix(1, ColProgress), QStringLiteral("Cancelled."));
    EXPECT_EQ(buyer->CountActiveTransfers(), 0);

    // Cancelling an ended download does nothing.
    index = 1;
    // Here the index names the record itself. Row 2 has completed, and cancelling it must neither
    // change its text nor put it back in the queue.
    buyer->CancelDownload(index);
    EXPECT_EQ(buyerDownloads.TextMatrix(2, ColProgress), QStringLiteral("Completed."));
    EXPECT_TRUE(buyer->DownloadTable().At(1).Finished);
    EXPECT_FALSE(buyer->DownloadTable().At(1).Queued);
}

TEST_F(TransferBusTest, CancelledQueuedDownloadIsNeverTriedAgain)
{
    setSetting(Literals::SettingMaxTransfers, QStringLiteral("0"));
    seller->RestartListener();
    ResultContact quiet = silentContact(QStringLiteral("Red bike"), QStringLiteral("ann"));
    buyer->DownloadListing(quiet, false, hit(QStringLiteral("Red bike")), -1);
    buyer->DownloadListing(contact(QStringLiteral("Lamp")), false, hit(QStringLiteral("Lamp")), -1);
    // Index 1 is the queued download in row 2. It ends within the call, without a wait, because no
    // transfer has been started for it.
    int index = 1;
    buyer->CancelDownload(index);
    EXPECT_EQ(buyerDownloads.TextMatrix(2, ColProgress), QStringLiteral("Cancelled."));
    EXPECT_TRUE(buyer->DownloadTable().At(1).Finished);
    EXPECT_FALSE(buyer->DownloadTable().At(1).Queued);
    // Cancelling the running download frees the only place. If the cancelled record were still
    // marked as queued, a tick during the following wait would start it.
    buyer->CancelAllTransfers();
    Wait::pumpFor(2500);
    EXPECT_EQ(buyerDownloads.TextMatrix(2, ColProgress), QStringLiteral("Cancelled."));
    EXPECT_EQ(buyerDownloads.TextMatrix(1, ColProgress), QStringLiteral("Cancelled."));
    EXPECT_EQ(buyer->CountActiveTransfers(), 0);
}

// A peer that connects to the seller and says nothing more.
std::unique_ptr<QTcpSocket> connectQuietPeer(const QString& port)
{
    // The caller owns the socket, and destroying it closes the connection, so a test keeps it for
    // as long as the upload should last. The check is an EXPECT because an ASSERT cannot be used
    // in a function that returns a value.
    auto peer = std::make_unique<QTcpSocket>();
    peer->connectToHost(QHostAddress::LocalHost, port.toUShort());
    EXPECT_TRUE(peer->waitForConnected(5000)) << "nothing listens on port " << port.toStdString();
    return peer;
}

TEST_F(TransferBusTest, ConnectionsOverTheLimitDropAnIdleUploadOrHearBusy)
{
    // With a limit of 0 one upload fills the place, so the second connection already has to push
    // something out.
    setSetting(Literals::SettingMaxTransfers, QStringLiteral("0"));
    seller->RestartListener();
    auto first = connectQuietPeer(serverGlobals().ListenPortText);
    ASSERT_TRUE(waitFor([&] { return seller->UploadTable().Count() == 1; }));
    EXPECT_EQ(seller->CountActiveUploads(), 1);
    // The next listener listens from the third tick on.
    ASSERT_TRUE(seller->ListenPending());
    // A taken connection uses up the listener. A peer that connected while the next one is still
    // pending would find nothing listening.
    ASSERT_TRUE(waitFor([&] { return !seller->ListenPending(); }));
    auto second = connectQuietPeer(serverGlobals().ListenPortText);
    ASSERT_TRUE(waitFor([&] { return seller->UploadTable().Count() == 2; }));
    // The first had sent nothing: it made room for the second.
    EXPECT_TRUE(seller->UploadTable().At(0).Finished);
    // The manager marks the record at once, but the peer's socket learns of the close only when
    // its events are handled, so this is waited for. Reading empties the greeting that came before
    // the close.
    EXPECT_TRUE(waitFor([&] {
        first->readAll();
        return first->state() == QAbstractSocket::UnconnectedState;
    }));
    EXPECT_EQ(seller->CountActiveUploads(), 1);

    // With only a download filling the limit there is nothing to drop: busy.
    int index = 1;
    // Index 1 is the second upload, the only one still running. Once it is cancelled, the download
    // started next is the single active transfer.
    seller->CancelUpload(index);
    EXPECT_EQ(seller->CountActiveUploads(), 0);
    ResultContact quiet = silentContact(QStringLiteral("Red bike"), QStringLiteral("ann"));
    seller->DownloadListing(quiet, false, hit(QStringLiteral("Red bike")), -1);
    const int rowsBefore = sellerUploads.Rows();
    ASSERT_TRUE(waitFor([&] { return !seller->ListenPending(); }));
    auto third = connectQuietPeer(serverGlobals().ListenPortText);
    QByteArray greeting;
    // The greeting may arrive in pieces, so it is collected until its code can be read. The short
    // wait of 50 ms gives control back often enough for the manager's own events to be handled.
    // Code 501 means busy, while an accepted peer gets 500.
    ASSERT_TRUE(waitFor([&] {
        third->waitForReadyRead(50);
        greeting += third->readAll();
        return greeting.startsWith("501");
    }));
    ASSERT_TRUE(waitFor([&] { return StatusPanelText(1) == QStringLiteral("Upload Queued."); }));
    // A peer turned away as busy leaves no trace in grid or table; only the status panel tells of
    // it.
    EXPECT_EQ(sellerUploads.Rows(), rowsBefore);
    EXPECT_EQ(seller->UploadTable().Count(), 2);
}

TEST_F(TransferBusTest, RestartListenerAsksWhenTheUploadProgramCannotEnd)
{
    // The one scripted answer, 2, is the "Later" button. The exit hook is replaced so that the
    // test notices if the manager wants to end the program.
    Questions::ScriptedAnswers answers({2});
    bool exited = false;
    seller->Hooks().ExitProgram = [&](bool) { exited = true; };
    seller->RestartListener();
    EXPECT_TRUE(answers.asked().isEmpty());
    // Without uploads the program ends and a fresh one listens.
    seller->RestartListener();
    EXPECT_TRUE(answers.asked().isEmpty());

    // An upload in progress keeps the upload program from ending when asked, which is what brings
    // up the question.
    auto peer = connectQuietPeer(serverGlobals().ListenPortText);
    ASSERT_TRUE(waitFor([&] { return seller->CountActiveUploads() == 1; }));
    seller->RestartListener();
    ASSERT_EQ(answers.asked().size(), 1);
    EXPECT_EQ(answers.asked()[0].text, QStringLiteral("Bazvin's upload component is not "
                                                      "responding.\r\n\r\nPlease restart Bazvin."));
    EXPECT_FALSE(exited);
    // "Later" keeps the program with a listener that takes the next peer.
    EXPECT_FALSE(seller->ListenPending());
    // The first upload is still counted after the question, so a second peer brings the count to
    // 2: keeping the program did not cut the running transfer.
    auto next = connectQuietPeer(serverGlobals().ListenPortText);
    EXPECT_TRUE(waitFor([&] { return seller->CountActiveUploads() == 2; }));
}

} // namespace

namespace {

// Does without the fixture, whose SetUp registers both component programs; here the bus must have
// none to start.
TEST(TransferManagerWithoutComponents, MissingUploadProgramIsToldWithoutStoppingTheCaller)
{
    ScopedSettingsFolder settings;
    EndToEndBus bus; // nothing registered: the upload program cannot be started
    ASSERT_TRUE(bus.Start());
    MemoryTransferGrid downloads;
    MemoryTransferGrid uploads;
    TransferManager manager(bus.Connection(), downloads, uploads);
    Questions::ScriptedAnswers answers({});
    manager.RestartListener();
    // RestartListener reports the failure through one question and then returns with no listener,
    // so a caller has to reckon with a null Listener() afterwards.
    ASSERT_EQ(answers.asked().size(), 1);
    EXPECT_TRUE(
        answers.asked()[0].text.startsWith(QStringLiteral("Error Initializing Upload Component")));
    EXPECT_TRUE(answers.asked()[0].text.endsWith(QStringLiteral(" You must restart Bazvin.")));
    EXPECT_EQ(manager.Listener(), nullptr);
    // A download cannot start either: its record goes again and nothing stays counted.
    serverGlobals().OwnUserName = QStringLiteral("zoe");
    manager.DownloadListing(ResultContact{QStringLiteral("sam"), QStringLiteral("Lamp"),
                                          QStringLiteral("127.0.0.1"), QStringLiteral("9")},
                            false, ResultRow(), -1);
    EXPECT_EQ(manager.DownloadTable().Count(), 0);
    EXPECT_EQ(manager.CountActiveTransfers(), 0);
}

} // namespace

namespace {

TEST_F(TransferBusTest, HungUploadProgramIsAskedAboutAndNothingWaitsForever)
{
    Questions::ScriptedAnswers answers({2});
    // The port text is emptied first so that finding it filled afterwards proves that this very
    // restart began to listen.
    serverGlobals().ListenPortText.clear();
    seller->RestartListener();
    // The program that holds the listener listens; it is the one that hangs.
    ASSERT_NE(seller->Listener(), nullptr);
    ASSERT_FALSE(serverGlobals().ListenPortText.isEmpty());
    ASSERT_TRUE(answers.asked().isEmpty());
    // The bus knows which process owns the listener's service name, which leads to the exact
    // program to freeze. SIGSTOP leaves it alive and its name taken, but it answers no calls.
    const qint64 pid =
        bus.Connection().interface()->servicePid(seller->Listener()->service()).value();
    ASSERT_GT(pid, 0);
    ::kill(pid_t(pid), SIGSTOP);
    seller->RestartListener();
    ::kill(pid_t(pid), SIGCONT);
    // The program is resumed before this first check, because a failing ASSERT leaves the test at
    // once and would otherwise leave a frozen process behind. Two questions are expected: the old
    // program does not end, and then no listener can be set up.
    ASSERT_EQ(answers.asked().size(), 2);
    EXPECT_EQ(answers.asked()[0].text, QStringLiteral("Bazvin's upload component is not "
                                                      "responding.\r\n\r\nPlease restart Bazvin."));
    EXPECT_TRUE(
        answers.asked()[1].text.startsWith(QStringLiteral("Error Initializing Upload Component")));
    // Once it runs again, the next restart listens again ("Later" keeps the program).
    serverGlobals().ListenPortText.clear();
    seller->RestartListener();
    EXPECT_NE(seller->Listener(), nullptr);
    EXPECT_FALSE(serverGlobals().ListenPortText.isEmpty());
}

TEST(TestPorts, APortIsHandedToOneTestAtATime)
{
    // Tests running at the same time each probe a port free, then listen on it later: the
    // port one of them took is never handed to another while it runs.
    const quint16 port = TestPorts::FreeListenPort();
    ASSERT_NE(port, 0);
    // Handing out a port also reserves it, so a second reservation of the same number is refused
    // even in the same process.
    EXPECT_FALSE(TestPorts::ReservePort(port));
    for (int i = 0; i < 200; ++i)
        EXPECT_NE(TestPorts::FreeListenPort(), port);
}

} // namespace

namespace {

TEST_F(TransferBusTest, RemotelyQueuedDownloadIsTriedAgainOnceItsDeadlinePassed)
{
    // A seller who greets every buyer as busy, on the port the seller's listener takes later.
    writeShared(QStringLiteral("Red bike"), QStringLiteral("index.html"), "<html>ad</html>");
    // The port is chosen ahead of time because two servers use it in turn: first the one that says
    // busy, then the seller's real listener. The download keeps the port it was started with.
    const quint16 sellerPort = TestPorts::FreeListenPort();
    ASSERT_NE(sellerPort, 0);
    QTcpServer busy;
    ASSERT_TRUE(busy.listen(QHostAddress::LocalHost, sellerPort));
    int greeted = 0;
    QObject::connect(&busy, &QTcpServer::newConnection, &busy, [&] {
        // One signal can stand for several waiting connections, hence the loop. disconnectFromHost
        // sends what is still unwritten before closing, so the busy code reaches the buyer.
        while (QTcpSocket* buyerLink = busy.nextPendingConnection()) {
            ++greeted;
            buyerLink->write(PeerProtocol::message(PeerProtocol::Code::ServerBusy));
            buyerLink->disconnectFromHost();
        }
    });
    int64_t offsetMs = 0;
    const auto start = std::chrono::steady_clock::now();
    // The clock follows real time plus an offset, so ordinary waiting works as usual and raising
    // the offset jumps over a deadline.
    buyer->SetClock([&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - start)
                   .count() +
               offsetMs;
    });
    ResultContact busySeller = contact(QStringLiteral("Red bike"));
    busySeller.RemotePort = QString::number(busy.serverPort());
    QStringList viewed;
    buyer->Hooks().ViewDownloadedAd = [&](const QString& title, const QString&) {
        viewed << title;
    };
    buyer->DownloadListing(busySeller, true, hit(QStringLiteral("Red bike")), -1);
    ASSERT_TRUE(waitFor([&] {
        return buyerDownloads.TextMatrix(1, ColProgress) == QStringLiteral("Remotely Queued.");
    }));
    // Finished together with Queued means that this try has ended and another is due. A cancelled
    // download is Finished without Queued.
    const TransferRecord& record = buyer->DownloadTable().At(0);
    EXPECT_TRUE(record.Finished);
    EXPECT_TRUE(record.Queued);
    EXPECT_EQ(buyer->CountActiveTransfers(), 0);
    EXPECT_EQ(StatusPanelText(1),
              QStringLiteral("Download Remotely Queued. User: sam Listing: Red bike"));

    // Not before its deadline, about 60 seconds after it started.
    Wait::pumpFor(2500);
    EXPECT_EQ(greeted, 1);
    // About 63 seconds have now passed on the manager's clock, beyond the deadline of about 60, so
    // a tick connects once more and is greeted as busy again.
    offsetMs = 61000;
    ASSERT_TRUE(waitFor([&] { return greeted == 2; }));
    ASSERT_TRUE(waitFor([&] {
        return buyerDownloads.TextMatrix(1, ColProgress) == QStringLiteral("Remotely Queued.");
    }));
    // The retry uses the same record and row instead of adding new ones.
    EXPECT_EQ(buyer->DownloadTable().Count(), 1);

    // The seller is free again: the next try fetches the ad, which is not opened, though
    // the first start asked for it to be.
    busy.close();
    // The busy server has to be closed before the listener can take its port, and the port setting
    // is pinned to that number because the waiting download will try no other.
    setSetting(Literals::SettingListenPort, QString::number(sellerPort));
    seller->RestartListener();
    ASSERT_EQ(serverGlobals().ListenPortText, QString::number(sellerPort));
    // The second try began a little after 61 seconds, so its deadline lies somewhat past 121; 200
    // seconds is beyond it.
    offsetMs = 200000;
    ASSERT_TRUE(waitFor(
        [&] { return buyerDownloads.TextMatrix(1, ColProgress) == QStringLiteral("Completed."); }));
    EXPECT_EQ(buyer->DownloadTable().Count(), 1);
    EXPECT_TRUE(viewed.isEmpty());
}

} // namespace

namespace {

TEST_F(TransferBusTest, SilentSellerEndsAsUnavailableAfterSixtySecondsWithoutProgress)
{
    int64_t offsetMs = 0;
    // Time stands still unless the test moves it, so the real seconds spent pumping events do not
    // count towards the time-out.
    buyer->SetClock([&] { return offsetMs; });
    ResultContact quiet = silentContact(QStringLiteral("Red bike"), QStringLiteral("sam"));
    buyer->DownloadListing(quiet, false, hit(QStringLiteral("Red bike")), -1);
    Wait::pumpFor(2500);
    EXPECT_EQ(buyerDownloads.TextMatrix(1, ColProgress), QString());
    // 59 seconds lie just inside the limit of 60 and 61 just outside. The wait in between covers
    // at least one tick, so the monitor has looked at the clock and let the download go on.
    offsetMs = 59000;
    Wait::pumpFor(1500);
    EXPECT_FALSE(buyer->DownloadTable().At(0).Finished);
    offsetMs = 61000;
    ASSERT_TRUE(waitFor([&] {
        return buyerDownloads.TextMatrix(1, ColProgress) == QStringLiteral("User Unavailable.");
    }));
    // The grid calls the user unavailable while the status panel gives the time-out as the cause.
    EXPECT_EQ(StatusPanelText(1),
              QStringLiteral("Download Timed Out. User: sam Listing: Red bike"));
    EXPECT_EQ(buyer->CountActiveTransfers(), 0);
}

} // namespace

namespace {

TEST_F(TransferBusTest, TransfersOfAComponentProgramThatDiedEndInsteadOfCountingForEver)
{
    seller->RestartListener();
    auto peer = connectQuietPeer(serverGlobals().ListenPortText);
    ASSERT_TRUE(waitFor([&] { return seller->CountActiveUploads() == 1; }));
    ResultContact quiet = silentContact(QStringLiteral("Lamp"));
    buyer->DownloadListing(quiet, false, hit(QStringLiteral("Lamp")), -1);
    ASSERT_EQ(buyer->CountActiveTransfers(), 1);

    // SIGKILL leaves a program no chance to report the end of its transfers, so the managers must
    // find out for themselves that it is gone. One program holds the upload and the other the
    // download.
    for (const QString& service : {UploadComponentService(), DownloadComponentService()}) {
        const qint64 pid = bus.Connection().interface()->servicePid(service).value();
        ASSERT_GT(pid, 0);
        ::kill(pid_t(pid), SIGKILL);
    }
    ASSERT_TRUE(waitFor(
        [&] { return seller->CountActiveUploads() == 0 && buyer->CountActiveTransfers() == 0; }));
    // The same loss reads differently on the two sides: an upload ends as cancelled, a download as
    // an unavailable user.
    EXPECT_EQ(sellerUploads.TextMatrix(1, ColProgress), QStringLiteral("Cancelled."));
    EXPECT_EQ(buyerDownloads.TextMatrix(1, ColProgress), QStringLiteral("User Unavailable."));
    // The next restart starts a fresh upload program that listens again.
    seller->RestartListener();
    EXPECT_NE(seller->Listener(), nullptr);
}

} // namespace

namespace {

// A buyer's download from a seller who sends by hand: `files` with their contents.
class HandSellerTest : public TransferBusTest
{
protected:
    // The clock is set before the download starts, so that start and later deadlines are measured
    // on the same time, beginning at 0.
    void start(HandSeller& hand)
    {
        buyer->SetClock([this] { return clockMs; });
        ResultContact byHand = contact(QStringLiteral("Red bike"));
        byHand.RemotePort = QString::number(hand.Port());
        buyer->DownloadListing(byHand, false, hit(QStringLiteral("Red bike")), -1);
    }
    QString cell(int column) const { return buyerDownloads.TextMatrix(1, column); }

    // Moves only when a test adds to it, so a download does not age while the test waits for
    // events.
    int64_t clockMs = 0;
};

TEST_F(HandSellerTest, ADownloadThatKeepsMovingOutlivesItsFirstSixtySeconds)
{
    const QByteArray photo(4000, 'p');
    HandSeller hand({{"photo.jpg", photo}});
    start(hand);
    // Bytes are sent only after the buyer has taken the file, so that they count as its contents.
    ASSERT_TRUE(waitFor([&] { return hand.FilesTaken() == 1; }));
    // A thousand bytes, then fifty seconds without news, three times: 150 seconds in all.
    for (int sent = 1000; sent <= 3000; sent += 1000) {
        hand.SendBytes(1000);
        // The clock may jump only after the buyer has shown these bytes. Moved earlier, the
        // progress would be noted at the later time and the gap under test would vanish.
        ASSERT_TRUE(waitFor([&] { return cell(ColBytes) == QString::number(sent) + " of 4000"; }))
            << cell(ColBytes).toStdString() << ", " << cell(ColProgress).toStdString();
        // The clock reads 50, 100 and 150 seconds after the three rounds. A limit counted from the
        // start would cut in at the second; counted from the last progress, no gap exceeds 50.
        clockMs += 50000;
        Wait::pumpFor(2500); // a time-out shows at the tick after the one that finds it
        ASSERT_EQ(cell(ColProgress), QString()) << "cut after " << clockMs / 1000 << " s";
    }
    hand.SendBytes(1000);
    ASSERT_TRUE(waitFor([&] { return cell(ColProgress) == QStringLiteral("Completed."); }));
    EXPECT_EQ(TestFiles::read(*TransferManager::ListingFolder("sam", "Red bike") + "/photo.jpg"),
              photo);
}

TEST_F(HandSellerTest, ASellerWhoLeavesInTheMiddleOfAFileIsRemotelyCancelled)
{
    HandSeller hand({{"photo.jpg", QByteArray(4000, 'p')}});
    start(hand);
    ASSERT_TRUE(waitFor([&] { return hand.FilesTaken() == 1; }));
    hand.SendBytes(1000);
    // Seeing 1000 of 4000 makes sure that the seller leaves in the middle of a file and not before
    // its first byte.
    ASSERT_TRUE(waitFor([&] { return cell(ColBytes) == QStringLiteral("1000 of 4000"); }));
    hand.Leave();
    // Waits for any text instead of the expected one, so that a wrong ending fails at once and
    // shows what it was, without running into the 20-second limit.
    ASSERT_TRUE(waitFor([&] { return !cell(ColProgress).isEmpty(); }));
    EXPECT_EQ(cell(ColProgress), QStringLiteral("Remotely Cancelled."));
    EXPECT_EQ(StatusPanelText(1),
              QStringLiteral("Download remotely cancelled. User: sam Listing: Red bike"));
    EXPECT_EQ(buyer->CountActiveTransfers(), 0);
}

TEST_F(HandSellerTest, OneRefusedFileIsCountedAsSkipped)
{
    // The buyer's extension filter refuses the program; the two other files come.
    HandSeller hand({{"index.html", "<html>ad</html>"},
                     {"setup.exe", "MZ"},
                     {"photo.jpg", QByteArray(300, 'p')}});
    start(hand);
    // Only two of the three files are taken, so bytes are sent twice. 300 is the size of the
    // photo, the larger of the two.
    for (int taken = 1; taken <= 2; ++taken) {
        ASSERT_TRUE(waitFor([&] { return hand.FilesTaken() == taken; }));
        hand.SendBytes(300);
    }
    ASSERT_TRUE(waitFor([&] { return cell(ColProgress) == QStringLiteral("Completed."); }));
    // The first number counts the files that came, and the refused one is named separately, so 2
    // and 1 add up to the 3 on offer.
    EXPECT_EQ(cell(ColFile), QStringLiteral("2 (Skipped: 1) of 3"));
}

// A peer that connects to the seller and reads the greeting it gets.
QByteArray greetingOf(QTcpSocket& peer)
{
    QByteArray greeting;
    // The result of the wait is left unused: if nothing comes in time, the function returns what
    // it has, and the caller's comparison fails showing it.
    waitFor([&] {
        peer.waitForReadyRead(50);
        greeting += peer.readAll();
        return greeting.size() >= 3;
    });
    return greeting.left(3);
}

TEST_F(TransferBusTest, AnIdleUploadMakesRoomForANewOneWhenTheUploadsReachTheLimit)
{
    // Two downloads keep running (their seller never speaks) beside a limit of two.
    setSetting(Literals::SettingMaxTransfers, QStringLiteral("2"));
    seller->RestartListener();
    seller->DownloadListing(silentContact(QStringLiteral("Red bike")), false,
                            hit(QStringLiteral("Red bike")), -1);
    seller->DownloadListing(silentContact(QStringLiteral("Lamp")), false,
                            hit(QStringLiteral("Lamp")), -1);
    auto first = connectQuietPeer(serverGlobals().ListenPortText);
    // The two running downloads do not keep the first peer out, although the limit is 2: it hears
    // 500 and not the busy code.
    EXPECT_EQ(greetingOf(*first), "500");
    ASSERT_TRUE(waitFor([&] { return !seller->ListenPending(); }));

    // The second connection brings the uploads to the limit: the first, which has sent
    // nothing, makes room for it.
    auto second = connectQuietPeer(serverGlobals().ListenPortText);
    EXPECT_EQ(greetingOf(*second), "500");
    // The dropped upload keeps its record as finished, so the table holds 2 while only 1 counts as
    // active. The downloads are left alone.
    ASSERT_EQ(seller->UploadTable().Count(), 2);
    EXPECT_TRUE(seller->UploadTable().At(0).Finished);
    EXPECT_FALSE(seller->UploadTable().At(1).Finished);
    EXPECT_EQ(seller->CountActiveUploads(), 1);
}

TEST_F(TransferBusTest, TheMonitorTicksEverySecondAndListensAgainAtItsThirdTick)
{
    EXPECT_EQ(seller->TimerTraffic().interval(), 1000);
    // The ticks are counted here, one by one.
    seller->TimerTraffic().stop();
    // With the timer stopped, MonitorTransfers runs only when this test calls it. Creating the
    // listener does not open the port yet, as the first probe confirms.
    seller->CreateListener();
    const quint16 port = quint16(Reg::GetListenPort());
    // A successful probe is a real connection and would use up the listener, so a probe may
    // succeed only at the very end of the test.
    const auto listening = [port] {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        return probe.waitForConnected(2000);
    };
    ASSERT_FALSE(listening());
    // Only asks for listening: the port stays closed through ticks 1 and 2, and the third opens it
    // and clears the pending mark.
    seller->Listen1();
    for (int tick = 1; tick <= 2; ++tick) {
        seller->MonitorTransfers();
        EXPECT_TRUE(seller->ListenPending()) << "tick " << tick;
        EXPECT_FALSE(listening()) << "tick " << tick;
    }
    seller->MonitorTransfers();
    EXPECT_FALSE(seller->ListenPending());
    EXPECT_TRUE(listening());
}

} // namespace
