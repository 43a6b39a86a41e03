// BazvinDL and BazvinUL together, both registered with "--regserver" and started by the
// bus, driven through the generated proxies the way the main program drives them: a
// listener is made and listens; on `Accepted` it takes the connection, on `Connected` it is
// given the shared folder and told to serve.

#include "bazvindownloadproxy.h"
#include "bazvinuploadproxy.h"
#include "EndToEndBus.h"
#include "factoryproxy.h"
#include "platform/Wait.h"

#include <gtest/gtest.h>
#include <QDBusObjectPath>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QSignalSpy>

namespace {

// Both names have to match what each program writes with "--regserver", since the bus uses the
// name to find the program to start.
const QString DownloadService = QStringLiteral("net.bazvin.BazvinDL");
const QString UploadService = QStringLiteral("net.bazvin.BazvinUL");

// Gives true once `done` holds and false when the time runs out first. The handlers that listen()
// attaches run in this process, so a test has to wait through this pump and not with a plain
// sleep, or no connection would ever be taken.
bool waitFor(const std::function<bool()>& done, int milliseconds = 15000)
{
    return Wait::pumpUntil(done, QDeadlineTimer(milliseconds));
}

// The Create call is what makes the bus start the program when it is not yet running. On an error
// the expectation records the failure but the function goes on, and the proxy returned then has an
// empty path, so the test's later calls fail too.
template <typename Proxy>
std::unique_ptr<Proxy> create(const QString& service, QDBusConnection& connection)
{
    FactoryProxy factory(service, QStringLiteral("/"), connection);
    QDBusPendingReply<QDBusObjectPath> reply = factory.Create();
    reply.waitForFinished();
    EXPECT_FALSE(reply.isError()) << qPrintable(reply.error().name());
    return std::make_unique<Proxy>(service, reply.value().path(), connection);
}

class EndToEndTransferTest : public ::testing::Test
{
protected:
    // Both programs are registered before the daemon starts, so that their activation files are in
    // place when it comes up. Shared and download folders lie inside the bus's temporary folder,
    // so tests running side by side do not mix their files.
    void SetUp() override
    {
        ASSERT_TRUE(bus.Register(QStringLiteral(BAZVIN_DL_PROGRAM)));
        ASSERT_TRUE(bus.Register(QStringLiteral(BAZVIN_UL_PROGRAM)));
        ASSERT_TRUE(bus.Start());
        shared = bus.Scratch() + QStringLiteral("/shared/");
        download = bus.Scratch() + QStringLiteral("/download/");
        // The folder that the listing name "Red bike\" of client() stands for, without the
        // trailing "\".
        ASSERT_TRUE(QDir().mkpath(shared + QStringLiteral("Red bike")));
        ASSERT_TRUE(QDir().mkpath(download));
    }

    // A listener that takes the next peer and serves it, as the main program does;
    // `queued` makes it greet with ServerBusy.
    std::unique_ptr<BazvinUploadProxy> listen(bool queued = false)
    {
        auto listener = create<BazvinUploadProxy>(UploadService, bus.Connection());
        listener->setBufferSize(256);
        // Port 0 lets the system pick a free port; the real number comes back in the reply to
        // Listen.
        listener->setListeningPort(0);
        BazvinUploadProxy* raw = listener.get();
        // With `raw` as the context object the connection ends together with the proxy, so the
        // captured pointer is not used after the proxy is gone.
        QObject::connect(raw, &BazvinUploadProxy::Accepted, raw,
                         [raw] { raw->ForceAccept().waitForFinished(); });
        // The order matters: the folder is set before serving begins, and Queue comes before
        // Upload so that the greeting is already the busy one.
        QObject::connect(raw, &BazvinUploadProxy::Connected, raw, [this, raw, queued] {
            raw->setLocalPath(shared);
            if (queued)
                raw->Queue().waitForFinished();
            raw->Upload().waitForFinished();
        });
        QDBusPendingReply<QDBusVariant> port = listener->Listen();
        port.waitForFinished();
        // A failed call leaves an empty variant, which reads as 0 and is caught by the check
        // below. Each listen() overwrites the port, so a client made afterwards goes to the newest
        // listener.
        listenPort = port.value().variant().value<quint16>();
        EXPECT_NE(listenPort, 0);
        return listener;
    }

    // Call listen() first: the port is copied from `listenPort` here, and it is still 0 before a
    // listener exists.
    std::unique_ptr<BazvinDownloadProxy> client()
    {
        auto object = create<BazvinDownloadProxy>(DownloadService, bus.Connection());
        object->setRemoteIP(QStringLiteral("127.0.0.1"));
        object->setRemoteport(listenPort);
        object->setLocalport(0);
        object->setBufferSize(256);
        // A letter outside ASCII, so that the tests also see whether the name survives the way to
        // the seller.
        object->setUserName(QStringLiteral("Zo\u00eb"));
        object->setRemoteFolder(QStringLiteral("Red bike\\"));
        object->setLocalPath(download);
        object->setMegaByteMax(2);
        object->setFileExclusions(QStringLiteral(".exe"));
        return object;
    }

    // A failed open ends only this helper and marks the test as failed; the test itself runs on.
    void writeShared(const QString& name, const QByteArray& content)
    {
        QFile file(shared + QStringLiteral("Red bike/") + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // The "<missing>" text keeps a file that never arrived apart from one that arrived empty.
    QByteArray downloaded(const QString& name)
    {
        QFile file(download + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    EndToEndBus bus;
    QString shared;
    QString download;
    quint16 listenPort = 0;
};

TEST_F(EndToEndTransferTest, ThreeFileListingArrivesWhole)
{
    // 7 shares no factor with 256, so the content runs through all byte values, zero included: i =
    // 37 gives 259, stored as 3.
    QByteArray big(5000, '\0');
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(i * 7);
    writeShared(QStringLiteral("index.html"), "<html>ad</html>");
    writeShared(QStringLiteral("photo.jpg"), big);
    // Matches the ".exe" exclusion set in client(), so it is announced but not fetched.
    writeShared(QStringLiteral("setup.exe"), "MZ");
    auto listener = listen();
    auto object = client();
    QDBusPendingReply<bool> started = object->Download();
    started.waitForFinished();
    ASSERT_TRUE(started.value());
    ASSERT_TRUE(waitFor([&] { return object->readyToClose() != 0; }));

    // 3 is EndStatusDone; a skipped file does not turn the end into a failure.
    EXPECT_EQ(object->readyToClose(), 3);
    EXPECT_EQ(downloaded(QStringLiteral("index.html")), QByteArray("<html>ad</html>"));
    EXPECT_EQ(downloaded(QStringLiteral("photo.jpg")), big);
    EXPECT_FALSE(QFile::exists(download + QStringLiteral("setup.exe")));
    EXPECT_EQ(object->fileCount(), 3);
    EXPECT_EQ(object->fileNumber(), 3);
    EXPECT_EQ(object->skipCount(), 1);
    // The folder length counts the skipped file's 2 bytes, 5017 in all, while the progress counts
    // only what was received, 5015.
    EXPECT_EQ(object->folderLengthBytes(), 15 + 5000 + 2);
    EXPECT_EQ(object->folderProgressBytes(), 15 + 5000);
    EXPECT_TRUE(object->fileList().contains(QStringLiteral("setup.exe (skipped)\r\n")));
    // The seller is another process and may reach its end a little later than the buyer, hence the
    // wait.
    EXPECT_TRUE(waitFor([&] { return listener->readyToClose() == 3; }));
    EXPECT_EQ(listener->userName(), QStringLiteral("Zo\u00eb"));
    EXPECT_EQ(listener->listing(), QStringLiteral("Red bike\\"));
}

TEST_F(EndToEndTransferTest, BusyRefusals)
{
    // A queued peer is greeted with ServerBusy.
    writeShared(QStringLiteral("index.html"), "x");
    // Both ends finish with 5, EndStatusBusy, and no file is written.
    auto queued = listen(true);
    auto waiting = client();
    waiting->Download().waitForFinished();
    ASSERT_TRUE(waitFor([&] { return waiting->readyToClose() != 0; }));
    EXPECT_EQ(waiting->readyToClose(), 5);
    EXPECT_TRUE(waitFor([&] { return queued->readyToClose() == 5; }));
    EXPECT_TRUE(QDir(download).isEmpty());

    // A seller already in a chat turns a chat request away with the busy text.
    auto busy = listen();
    // Set before the chat request is sent, so the seller's program already knows of the other chat
    // when it comes in.
    busy->setChatInProgress(true);
    QSignalSpy asked(busy.get(), &BazvinUploadProxy::AskingToChat);
    auto chatter = client();
    // A spy records only what is emitted after it is made, so it has to exist before the call that
    // causes the signal.
    QSignalSpy rejected(chatter.get(), &BazvinDownloadProxy::ChatRejected);
    chatter->Chat().waitForFinished();
    ASSERT_TRUE(waitFor([&] { return rejected.count() == 1; }));
    EXPECT_EQ(rejected.at(0).at(0).toString(),
              QStringLiteral("User is busy. Please try again later."));
    EXPECT_TRUE(waitFor([&] { return chatter->readyToClose() != 0; }));
    // 2 is EndStatusAborted, unlike the 5 of a queued download.
    EXPECT_EQ(chatter->readyToClose(), 2);
    EXPECT_EQ(chatter->currentFile(), QStringLiteral("Chat Declined"));
    // The refusal comes from the seller's program itself; its user is not asked.
    EXPECT_EQ(asked.count(), 0);
}

// Each step waits for its signal on the other side before the next message goes out, because two
// chat messages that meet in one arrival lose the second.
TEST_F(EndToEndTransferTest, ChatBothWaysWithTypingNotices)
{
    auto seller = listen();
    QSignalSpy asked(seller.get(), &BazvinUploadProxy::AskingToChat);
    QSignalSpy sellerHears(seller.get(), &BazvinUploadProxy::ChatMessage);
    QSignalSpy sellerSeesTyping(seller.get(), &BazvinUploadProxy::Typing);
    QSignalSpy sellerSeesEnd(seller.get(), &BazvinUploadProxy::ChatDisconnected);
    auto buyer = client();
    QSignalSpy accepted(buyer.get(), &BazvinDownloadProxy::ChatConnected);
    QSignalSpy buyerHears(buyer.get(), &BazvinDownloadProxy::ChatMessage);
    QSignalSpy buyerSeesRescind(buyer.get(), &BazvinDownloadProxy::RescindedTyping);

    buyer->Chat().waitForFinished();
    ASSERT_TRUE(waitFor([&] { return asked.count() == 1; }));
    EXPECT_EQ(asked.at(0).at(0).toString(), QStringLiteral("Red bike\\"));
    EXPECT_EQ(asked.at(0).at(1).toString(), QStringLiteral("Zo\u00eb"));
    seller->SendChatApproval().waitForFinished();
    ASSERT_TRUE(waitFor([&] { return accepted.count() == 1; }));
    EXPECT_EQ(buyer->currentFile(), QStringLiteral("Chat Session"));

    buyer->Typed().waitForFinished();
    ASSERT_TRUE(waitFor([&] { return sellerSeesTyping.count() == 1; }));
    // The euro sign lies outside Latin-1 and the é of the answer inside it; both must come back
    // unchanged.
    buyer->SendChatString(QStringLiteral("Is the bike still for sale? \u20ac80")).waitForFinished();
    ASSERT_TRUE(waitFor([&] { return sellerHears.count() == 1; }));
    EXPECT_EQ(sellerHears.at(0).at(0).toString(),
              QStringLiteral("Is the bike still for sale? \u20ac80"));

    seller->SendChatString(QStringLiteral("Yes, caf\u00e9 pickup")).waitForFinished();
    ASSERT_TRUE(waitFor([&] { return buyerHears.count() == 1; }));
    EXPECT_EQ(buyerHears.at(0).at(0).toString(), QStringLiteral("Yes, caf\u00e9 pickup"));
    seller->RescindTyped().waitForFinished();
    ASSERT_TRUE(waitFor([&] { return buyerSeesRescind.count() == 1; }));

    buyer->ChatDisconnect().waitForFinished();
    // Read without a wait: the buyer's own state is final once ChatDisconnect has answered,
    // whereas the seller learns of the end over the connection.
    EXPECT_EQ(buyer->readyToClose(), 3);
    ASSERT_TRUE(waitFor([&] { return sellerSeesEnd.count() == 1; }));
    EXPECT_TRUE(waitFor([&] { return seller->readyToClose() == 3; }));
}

// The probe connects to the listener of the same user to see that it can be reached; no files or
// chat follow.
TEST_F(EndToEndTransferTest, SelfTestOfTheOwnListener)
{
    auto listener = listen();
    auto probe = client();
    QSignalSpy greeted(probe.get(), &BazvinDownloadProxy::TestConnected);
    QSignalSpy closed(probe.get(), &BazvinDownloadProxy::Disconnected);
    probe->SelfTest().waitForFinished();
    ASSERT_TRUE(waitFor([&] { return greeted.count() == 1; }));
    ASSERT_TRUE(waitFor([&] { return listener->listenTest(); }));
    EXPECT_EQ(listener->userName(), QStringLiteral("Listening..."));
    // Still 0, EndStatusRunning: a probe that was greeted stays connected until the other side
    // closes.
    EXPECT_EQ(probe->readyToClose(), 0);

    // Releasing the listener closes its connection; the probe sees the close.
    listener->UnloadMe().waitForFinished();
    listener->Release().waitForFinished();
    ASSERT_TRUE(waitFor([&] { return closed.count() == 1; }));
    // 1 is EndStatusPeerClosed.
    EXPECT_EQ(probe->readyToClose(), 1);
    probe->Release().waitForFinished();
    // Each program held one object, so after both releases the two names must go, although the
    // local proxies still exist.
    EXPECT_TRUE(waitFor(
        [&] { return !bus.NameOwned(DownloadService) && !bus.NameOwned(UploadService); }, 5000));
}

} // namespace
