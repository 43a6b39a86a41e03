// The download session and its file rules, driven without sockets: a scripted connection
// stands in for the peer, and the flush timer is ticked by hand.

#include "peer/download/BazvinDownload.h"
#include "peer/download/CDownload.h"
#include "peer/download/FileAllowed.h"
#include "peer/download/PeerSocket.h"
#include "support/FileSizeLimit.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

using Phase = CDownload::Phase;

// The overrides only record what the session asks for and return the answer the test has set; the
// rest happens when a test calls a peer-side method. The signals run the session's handlers before
// emit returns, so sent, closes and the session's state can be read right after Deliver.
class ScriptedSocket : public PeerSocket
{
public:
    bool Connect(const QString& host, quint16 port, quint16) override
    {
        connects.append(host + QLatin1Char(':') + QString::number(port));
        return bindable;
    }
    bool IsConnected() const override { return connected; }
    bool Send(const QByteArray& message) override
    {
        if (!connected || failSends)
            return false;
        sent.append(message);
        return true;
    }
    // No PeerClosed is emitted here, so a test that also wants the peer's close must call HangUp.
    // Every call counts, even a repeated one.
    void Close() override
    {
        connected = false;
        ++closes;
    }

    // The peer's side.
    void Accept()
    {
        // The flag is set before the signal because the session's handler runs inside emit and
        // would otherwise find Send still refusing. HangUp keeps the same order.
        connected = true;
        emit Connected();
    }
    void Deliver(const QByteArray& data) { emit Arrived(data); }
    void HangUp()
    {
        connected = false;
        emit PeerClosed();
    }

    QStringList connects;
    QList<QByteArray> sent;
    bool connected = false;
    bool bindable = true;
    bool failSends = false;
    int closes = 0;
};

// A file header is the code 200, nine digits of length, four digits of file count, then the name
// from byte 16 on: header(10, 3, "a.txt") joins 200, 000000010, 0003 and a.txt. The padding does
// not cut, so a length over 999999999 or a count over 9999 would shift the name.
QByteArray header(qint64 length, int count, const QByteArray& name)
{
    return "200" + QByteArray::number(length).rightJustified(9, '0') +
           QByteArray::number(count).rightJustified(4, '0') + name;
}

// Tests that need several fresh sessions call SetUp again. That replaces the socket and the
// session and restores the settings it assigns, but folder stays the same, so files from an
// earlier round are still on disk in the next.
class DownloadSessionTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // The session becomes the socket's owner. The plain pointer is kept for the tests and is
        // valid only as long as that session lives.
        socket = new ScriptedSocket;
        session = std::make_unique<CDownload>(socket);
        settings.UserName = "buyer";
        settings.RemoteIP = QStringLiteral("127.0.0.1");
        settings.remoteport = 4000;
        settings.RemoteFolder = "Red bike\\";
        settings.LocalPath = folder.path() + QLatin1Char('/');
        settings.MegaByteMax = 2;
        settings.FileExclusions = QStringLiteral(".exe\\.bat");
    }

    // Runs a download up to the first FileHeader.
    void startDownload()
    {
        // Each arrival moves the session one step: 500 is answered with 106 and the user name, 206
        // with 111 and the folder, 202 with 100 and the folder. A failed ASSERT leaves only this
        // helper, and the calling test goes on.
        ASSERT_TRUE(session->Download(settings));
        socket->Accept();
        socket->Deliver("500");
        socket->Deliver("206");
        socket->Deliver("2020000000300");
        ASSERT_EQ(session->CurrentPhase(), Phase::HeaderAwaited);
        socket->sent.clear();
    }

    void startChat()
    {
        // A chat shares the greeting and introduction with a download, but 206 is answered with
        // 800 and the folder, and the peer then replies 900 or 902.
        ASSERT_TRUE(session->Chat(settings));
        socket->Accept();
        socket->Deliver("500");
        socket->Deliver("206");
        ASSERT_EQ(session->CurrentPhase(), Phase::ChatRequested);
        socket->sent.clear();
    }

    QByteArray fileContent(const QString& name) const
    {
        QFile file(folder.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir folder;
    ScriptedSocket* socket = nullptr;
    std::unique_ptr<CDownload> session;
    CDownload::Settings settings;
};

TEST(DownloadRulesTest, FileExtension)
{
    // The extension runs from the last dot to the end with its case kept, so archive.tar.gz gives
    // .gz. The seven characters of .backup count as no extension, while the five of .jpeg still
    // do; a closing dot is an extension by itself.
    const std::pair<const char*, const char*> cases[] = {
        {"x.js", ".js"}, {"photo.jpeg", ".jpeg"}, {"archive.tar.gz", ".gz"}, {"data.backup", ""},
        {"README", ""},  {"a.b", ".b"},           {"setup.EXE", ".EXE"},     {"abc.", "."},
    };
    for (const auto& [name, extension] : cases)
        EXPECT_EQ(DownloadRules::FileExtension(name), QByteArray(extension)) << name;
}

TEST(DownloadRulesTest, FileAllowed)
{
    // The last argument of FileAllowed counts units of 1048576 bytes. With 2, a length of 2097152
    // passes and one byte more does not.
    const qint64 limit = 2 * 1048576;
    // The doubled and the closing backslash leave empty entries in the list. They must not match a
    // name without an extension, or README would be refused.
    const QString exclusions = QStringLiteral(".exe\\\\.bat\\");
    struct Case
    {
        QByteArray name;
        qint64 length;
        QString exclusions;
        bool allowed;
    };
    // Extensions are compared without regard to case. An entry .backup has no effect because
    // FileExtension yields nothing for data.backup. Names with a separator, a colon, a control
    // byte or a leading dot are refused although no entry matches them, but the byte E9 is
    // allowed. The explicit 3 keeps the zero byte in the name.
    const Case cases[] = {
        {"photo.jpg", 10, exclusions, true},
        {"setup.EXE", 10, exclusions, false},
        {"run.bat", 10, exclusions, false},
        {"run.bat", 10, QString(), true},
        {"README", limit, exclusions, true},
        {"README", limit + 1, exclusions, false},
        {"data.backup", 10, QStringLiteral(".backup"), true},
        {"", 10, exclusions, false},
        {".", 10, exclusions, false},
        {"..", 10, exclusions, false},
        {"a\\b", 10, exclusions, false},
        {"a/b", 10, exclusions, false},
        {"c:b", 10, exclusions, false},
        {QByteArray("a\0b", 3), 10, exclusions, false},
        {"tab\there", 10, exclusions, false},
        {".hidden", 10, exclusions, false},
        {"caf\xe9.txt", 10, exclusions, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DownloadRules::FileAllowed(c.name, c.length, c.exclusions, 2), c.allowed)
            << c.name.toStdString();
}

TEST_F(DownloadSessionTest, DownloadsAListingFileByFile)
{
    // A length reads 0 before the start and 1 from then until the peer announces the real one, as
    // the 202 message does for the folder with 15.
    EXPECT_EQ(session->FileLengthBytes(), 0);
    ASSERT_TRUE(session->Download(settings));
    EXPECT_EQ(session->FileLengthBytes(), 1);
    EXPECT_EQ(session->FolderLengthBytes(), 1);
    EXPECT_EQ(socket->connects, QStringList{QStringLiteral("127.0.0.1:4000")});
    socket->Accept();
    socket->Deliver("500");
    socket->Deliver("206");
    socket->Deliver("2020000000015");
    EXPECT_EQ(socket->sent, (QList<QByteArray>{"106buyer", "111Red bike\\", "100Red bike\\"}));
    EXPECT_EQ(session->FolderLengthBytes(), 15);
    socket->sent.clear();

    socket->Deliver(header(10, 3, "a.txt"));
    EXPECT_EQ(socket->sent, QList<QByteArray>{"105"});
    EXPECT_TRUE(session->DataMode());
    socket->Deliver("01234");
    session->Timer1_Timer();
    EXPECT_EQ(session->FileProgressBytes(), 5);
    socket->Deliver("567");
    socket->Deliver("89");
    // All ten bytes have arrived, but 102 is not sent yet: the answer comes from the timer tick
    // that completes the file, not from the last arrival.
    EXPECT_EQ(socket->sent.size(), 1);
    session->Timer1_Timer();
    EXPECT_EQ(socket->sent, (QList<QByteArray>{"105", "102"}));
    EXPECT_EQ(fileContent(QStringLiteral("a.txt")), QByteArray("0123456789"));
    EXPECT_EQ(session->FileProgressBytes(), 0);
    EXPECT_EQ(session->FolderProgressBytes(), 10);
    socket->sent.clear();

    // A refused file is answered with 104 and data mode stays off, so the next arrival is read as
    // a header.
    socket->Deliver(header(5, 3, "setup.EXE"));
    EXPECT_EQ(socket->sent, QList<QByteArray>{"104"});
    EXPECT_EQ(session->CurrentFile(), QByteArray("setup.EXE (skipped)"));
    EXPECT_EQ(session->SkipCount(), 1);
    socket->sent.clear();

    socket->Deliver(header(5, 3, "b.txt"));
    socket->Deliver("abcde");
    session->Timer1_Timer();
    EXPECT_EQ(socket->sent, (QList<QByteArray>{"105", "102"}));
    // The newest entry comes first. The skipped file counts in FileNumber too, giving three with
    // two files on disk.
    EXPECT_EQ(session->FileList(), QByteArray("b.txt\r\nsetup.EXE (skipped)\r\na.txt\r\n"));
    EXPECT_EQ(session->FileNumber(), 3);
    EXPECT_EQ(session->FileCount(), 3);

    socket->Deliver("203");
    EXPECT_EQ(session->ReadyToClose(), 3);
    EXPECT_EQ(socket->closes, 1);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
}

TEST_F(DownloadSessionTest, FolderSummaryTextStartsWhereAHeadersNameDoes)
{
    struct Case
    {
        QByteArray arrival;
        qint64 total;
        QByteArray currentFile;
    };
    // The total takes the ten digits after the code and ends at byte 13. The next three bytes are
    // passed over and the text begins at byte 16, so abc alone leaves it empty and abcnote gives
    // note.
    const Case cases[] = {
        {"2020000000310", 310, ""},
        {"2020000000310abc", 310, ""},
        {"2020000000310abcnote", 310, "note"},
    };
    for (const Case& c : cases) {
        SetUp();
        ASSERT_TRUE(session->Download(settings));
        socket->Accept();
        socket->Deliver("500");
        socket->Deliver("206");
        socket->Deliver(c.arrival);
        EXPECT_EQ(session->FolderLengthBytes(), c.total) << c.arrival.toStdString();
        EXPECT_EQ(session->CurrentFile(), c.currentFile) << c.arrival.toStdString();
    }
}

TEST_F(DownloadSessionTest, FileDataIsCutAtTheAnnouncedLength)
{
    startDownload();
    socket->Deliver(header(5, 1, "short.bin"));
    // Five of these ten bytes fill the file. The rest, and the whole next arrival, come before the
    // tick has ended data mode and must be dropped, or they would lengthen the file or be taken
    // for messages.
    socket->Deliver("0123456789");
    socket->Deliver("more bytes past the end");
    session->Timer1_Timer();
    EXPECT_EQ(fileContent(QStringLiteral("short.bin")), QByteArray("01234"));
    EXPECT_EQ(session->FolderProgressBytes(), 5);
    EXPECT_EQ(socket->sent, (QList<QByteArray>{"105", "102"}));
    EXPECT_FALSE(session->DataMode());
}

TEST_F(DownloadSessionTest, EmptyFileIsCreatedAndAnsweredAtOnce)
{
    startDownload();
    socket->Deliver(header(0, 1, "empty.txt"));
    // With no data to wait for, 102 follows the header directly, without 105 and without a timer
    // tick.
    EXPECT_EQ(socket->sent, QList<QByteArray>{"102"});
    EXPECT_FALSE(session->DataMode());
    EXPECT_EQ(fileContent(QStringLiteral("empty.txt")), QByteArray());
    EXPECT_EQ(session->CurrentPhase(), Phase::HeaderAwaited);
}

TEST_F(DownloadSessionTest, RefusedNamesWriteNothing)
{
    const QByteArray names[] = {"..",
                                ".",
                                "a/b",
                                "..\\evil.txt",
                                "../evil.txt",
                                "c:evil",
                                QByteArray("nul\0byte", 8),
                                ".profile",
                                "",
                                "/etc/passwd"};
    // One session takes all ten headers, which shows that a refusal leaves it ready for the next
    // one.
    startDownload();
    int skips = 0;
    for (const QByteArray& name : names) {
        socket->sent.clear();
        socket->Deliver(header(4, 1, name));
        EXPECT_EQ(socket->sent, QList<QByteArray>{"104"}) << name.toStdString();
        EXPECT_EQ(session->SkipCount(), ++skips);
    }
    EXPECT_TRUE(
        QDir(folder.path())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)
            .isEmpty());
}

TEST_F(DownloadSessionTest, WithoutDownloadFolderEveryFileIsRefused)
{
    // This must come before startDownload, which passes the settings on. An empty path refuses the
    // file with 104, whereas a folder that is named but missing ends the download.
    settings.LocalPath.clear();
    startDownload();
    socket->Deliver(header(4, 1, "photo.jpg"));
    EXPECT_EQ(socket->sent, QList<QByteArray>{"104"});
    EXPECT_EQ(session->CurrentFile(), QByteArray("photo.jpg (skipped)"));
}

TEST_F(DownloadSessionTest, SymbolicLinkInTheFolderIsNotFollowed)
{
    QTemporaryDir outside;
    const QString target = outside.filePath(QStringLiteral("victim.txt"));
    {
        QFile victim(target);
        ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
        victim.write("keep");
    }
    ASSERT_TRUE(QFile::link(target, folder.filePath(QStringLiteral("link.txt"))));
    startDownload();
    socket->Deliver(header(4, 1, "link.txt"));
    socket->Deliver("evil");
    session->Timer1_Timer();
    QFile victim(target);
    ASSERT_TRUE(victim.open(QIODevice::ReadOnly));
    EXPECT_EQ(victim.readAll(), QByteArray("keep"));
    EXPECT_FALSE(session->DataMode());
}

TEST_F(DownloadSessionTest, NameTheDiskCannotHoldIsSkippedAndTheDownloadGoesOn)
{
    startDownload();
    // A name of 300 bytes passes the naming rules but exceeds the 255 that common file systems
    // allow. The trouble concerns this file alone, so it is skipped and the session goes on.
    socket->Deliver(header(4, 2, QByteArray(300, 'x')));
    EXPECT_EQ(socket->sent, QList<QByteArray>{"104"});
    EXPECT_EQ(session->CurrentFile(), QByteArray(300, 'x') + " (skipped)");
    EXPECT_EQ(session->SkipCount(), 1);
    socket->sent.clear();

    socket->Deliver(header(3, 2, "b.txt"));
    socket->Deliver("abc");
    session->Timer1_Timer();
    EXPECT_EQ(socket->sent, (QList<QByteArray>{"105", "102"}));
    socket->Deliver("203");
    EXPECT_EQ(session->ReadyToClose(), 3);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("b.txt")});
}

TEST_F(DownloadSessionTest, FolderThatCannotBeWrittenEndsTheDownloadAtOnce)
{
    // The folder gone is never created, so no later file could be stored either. The session
    // answers neither 105 nor 104 and ends at the header, before any data or tick.
    settings.LocalPath = folder.filePath(QStringLiteral("gone")) + QLatin1Char('/');
    startDownload();
    socket->Deliver(header(4, 1, "photo.jpg"));
    EXPECT_TRUE(socket->sent.isEmpty());
    EXPECT_EQ(session->ReadyToClose(), 2);
    EXPECT_EQ(session->CurrentPhase(), Phase::Ended);
    EXPECT_EQ(socket->closes, 1);
}

TEST_F(DownloadSessionTest, FileThatCannotBeWrittenWholeIsNeverAnsweredAsReceived)
{
    // Small files are the ones a buffered write would have reported as whole.
    for (const QByteArray& content : {QByteArray("0123456789"), QByteArray(70000, 'z')}) {
        SetUp();
        startDownload();
        socket->Deliver(header(content.size(), 2, "a.txt"));
        {
            // The limit object spans both the arrival and the tick, since the write may fail in
            // either, and is destroyed before the checks.
            FileSizeLimit full(3);
            socket->Deliver(content);
            session->Timer1_Timer();
        }
        EXPECT_EQ(socket->sent, QList<QByteArray>{"105"}) << content.size();
        EXPECT_EQ(session->ReadyToClose(), 2);
        EXPECT_EQ(socket->closes, 1);
        // A failed write removes the partial file, whereas a broken connection leaves it in place,
        // as PeerClosedOutcomes shows.
        EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("a.txt"))));
    }
}

TEST_F(DownloadSessionTest, MessagesOutOfTheirPlaceAreIgnored)
{
    struct Case
    {
        const char* what;
        bool chat;
        QByteArray arrival;
    };
    const Case cases[] = {
        {"file header in a chat", true, header(4, 1, "evil.txt")},
        {"folder summary in a chat", true, "2020000000010"},
        {"all sent in a chat", true, "203"},
        {"second greeting", true, "500"},
        {"unknown code", true, "999"},
        {"chat line in a download", false, "901hi\xfe"},
        {"chat end in a download", false, "903"},
        {"chat accepted in a download", false, "900"},
        {"second folder summary", false, "2020000000010"},
        {"busy after the greeting", false, "501"},
    };
    for (const Case& c : cases) {
        SetUp();
        if (c.chat)
            startChat();
        else
            startDownload();
        // The spy is made anew in each round because SetUp has replaced the session. It is
        // attached after the opening exchange, so it counts only what this arrival causes.
        QSignalSpy events(session.get(), &CDownload::ChatMessage);
        const Phase before = session->CurrentPhase();
        socket->Deliver(c.arrival);
        EXPECT_EQ(session->CurrentPhase(), before) << c.what;
        EXPECT_TRUE(socket->sent.isEmpty()) << c.what;
        EXPECT_EQ(session->ReadyToClose(), 0) << c.what;
        EXPECT_EQ(events.count(), 0) << c.what;
        EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty()) << c.what;
    }
}

TEST_F(DownloadSessionTest, AllSentBeforeAnyFileEndsTheDownload)
{
    startDownload();
    socket->Deliver("203");
    EXPECT_EQ(session->ReadyToClose(), 3);
    EXPECT_EQ(socket->closes, 1);
}

TEST_F(DownloadSessionTest, OverLongMessageClosesTheConnection)
{
    startDownload();
    // These 65539 bytes carry the code of a chat line, which a download ignores at normal length,
    // so it is the length that ends the session.
    socket->Deliver("901" + QByteArray(64 * 1024, 'x'));
    EXPECT_EQ(session->ReadyToClose(), 2);
    EXPECT_EQ(socket->closes, 1);
    EXPECT_EQ(session->CurrentPhase(), Phase::Ended);
}

TEST_F(DownloadSessionTest, PeerClosedOutcomes)
{
    struct Case
    {
        const char* what;
        std::function<void(DownloadSessionTest&)> before;
        qint16 status;
    };
    const Case cases[] = {
        {"in the middle of a file",
         [](DownloadSessionTest& t) {
             t.startDownload();
             t.socket->Deliver(header(10, 1, "half.txt"));
             t.socket->Deliver("01234");
             t.session->Timer1_Timer();
         },
         1},
        {"before the greeting",
         [](DownloadSessionTest& t) {
             ASSERT_TRUE(t.session->Download(t.settings));
             t.socket->Accept();
         },
         1},
        {"in a chat", [](DownloadSessionTest& t) { t.startChat(); }, 1},
    };
    for (const Case& c : cases) {
        SetUp();
        c.before(*this);
        socket->HangUp();
        EXPECT_EQ(session->ReadyToClose(), c.status) << c.what;
    }
    // The half file keeps what was written, and what arrived after the last flush.
    SetUp();
    cases[0].before(*this);
    socket->Deliver("567");
    socket->HangUp();
    EXPECT_EQ(fileContent(QStringLiteral("half.txt")), QByteArray("01234567"));
    EXPECT_FALSE(session->DataMode());

    // The same when the host ends the download.
    SetUp();
    cases[0].before(*this);
    socket->Deliver("56");
    // Reason 0 gives status 2. The round before left eight bytes under this name and now there are
    // seven, so a new download of the same name does not keep the old content.
    session->Disconnect(0);
    EXPECT_EQ(fileContent(QStringLiteral("half.txt")), QByteArray("0123456"));
    EXPECT_EQ(session->ReadyToClose(), 2);
}

TEST_F(DownloadSessionTest, ServerBusyEndsWithFiveAndOurCloseStaysFive)
{
    ASSERT_TRUE(session->Download(settings));
    socket->Accept();
    socket->Deliver("501");
    EXPECT_EQ(session->ReadyToClose(), 5);
    EXPECT_EQ(socket->closes, 1);
    // The first end fixes the status: a later close by the peer must not turn 5 into 1.
    socket->HangUp();
    EXPECT_EQ(session->ReadyToClose(), 5);
}

TEST_F(DownloadSessionTest, SelfTestProbesAndReportsTheClose)
{
    QSignalSpy connected(session.get(), &CDownload::TestConnected);
    QSignalSpy disconnected(session.get(), &CDownload::Disconnected);
    ASSERT_TRUE(session->SelfTest(settings));
    socket->Accept();
    socket->Deliver("500");
    EXPECT_EQ(connected.count(), 1);
    EXPECT_EQ(socket->sent, QList<QByteArray>{"108"});
    socket->Deliver("208");
    // The reply 208 does not end the self-test. The session stays open until the peer closes,
    // which sets status 1 and emits Disconnected.
    EXPECT_EQ(session->ReadyToClose(), 0);
    socket->HangUp();
    EXPECT_EQ(disconnected.count(), 1);
    EXPECT_EQ(session->ReadyToClose(), 1);
}

TEST_F(DownloadSessionTest, ChatExchange)
{
    QSignalSpy accepted(session.get(), &CDownload::ChatConnected);
    QSignalSpy lines(session.get(), &CDownload::ChatMessage);
    QSignalSpy typing(session.get(), &CDownload::Typing);
    QSignalSpy rescinded(session.get(), &CDownload::RescindedTyping);
    QSignalSpy ended(session.get(), &CDownload::ChatDisconnected);
    session->Chat(settings);
    socket->Accept();
    socket->Deliver("500");
    socket->Deliver("206");
    EXPECT_EQ(socket->sent, (QList<QByteArray>{"106buyer", "800Red bike\\"}));
    socket->Deliver("900");
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(session->CurrentFile(), QByteArray("Chat Session"));

    // The literal is split because the 9 after the FE escape would be read as another hex digit.
    // Both halves form one arrival, whose text ends at the first FE, so the word second is dropped
    // and three arrivals give three signals.
    socket->Deliver("901hello\xfe"
                    "901second\xfe");
    socket->Deliver("901no end byte");
    // An FE at the very start does not end the text; the line is kept whole with that byte in it.
    socket->Deliver("901\xfeleading");
    ASSERT_EQ(lines.count(), 3);
    EXPECT_EQ(lines.at(0).at(0).toByteArray(), QByteArray("hello"));
    EXPECT_EQ(lines.at(1).at(0).toByteArray(), QByteArray("no end byte"));
    EXPECT_EQ(lines.at(2).at(0).toByteArray(), QByteArray("\xfeleading"));
    socket->Deliver("906");
    socket->Deliver("907");
    EXPECT_EQ(typing.count(), 1);
    EXPECT_EQ(rescinded.count(), 1);

    socket->sent.clear();
    // Outgoing text is passed on unchanged, even with an FE inside it, and one more FE is added as
    // the end.
    session->SendChatString("caf\xe9 \xfe cut");
    session->Typed();
    session->RescindTyped();
    EXPECT_EQ(socket->sent, (QList<QByteArray>{"901caf\xe9 \xfe cut\xfe", "906", "907"}));

    socket->Deliver("903");
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(session->ReadyToClose(), 3);
    EXPECT_EQ(socket->closes, 1);
}

TEST_F(DownloadSessionTest, ChatRefusedCarriesTheText)
{
    QSignalSpy rejected(session.get(), &CDownload::ChatRejected);
    startChat();
    socket->Deliver("902User is busy. Please try again later.");
    ASSERT_EQ(rejected.count(), 1);
    EXPECT_EQ(rejected.at(0).at(0).toByteArray(),
              QByteArray("User is busy. Please try again later."));
    EXPECT_EQ(session->CurrentFile(), QByteArray("Chat Declined"));
    EXPECT_EQ(session->ReadyToClose(), 2);
    EXPECT_EQ(socket->closes, 1);
}

TEST_F(DownloadSessionTest, OwnChatEndAndFailedSends)
{
    startChat();
    session->ChatDisconnect();
    EXPECT_EQ(socket->sent, QList<QByteArray>{"903"});
    EXPECT_EQ(session->ReadyToClose(), 3);

    SetUp();
    startChat();
    QSignalSpy ended(session.get(), &CDownload::ChatDisconnected);
    // The connection still counts as open here, so this is a failed send and not a missing
    // connection: it ends the chat at once.
    socket->failSends = true;
    session->Typed();
    EXPECT_EQ(session->ReadyToClose(), 2);
    EXPECT_EQ(ended.count(), 1);

    // Not connected: chat sends do nothing, ChatDisconnect cannot send its end.
    SetUp();
    ASSERT_TRUE(session->Chat(settings));
    session->SendChatString("x");
    session->Typed();
    EXPECT_TRUE(socket->sent.isEmpty());
    EXPECT_EQ(session->ReadyToClose(), 0);
    session->ChatDisconnect();
    EXPECT_EQ(session->ReadyToClose(), 2);
}

TEST_F(DownloadSessionTest, ConnectFailureRetriesUntilDisconnect)
{
    ASSERT_TRUE(session->Download(settings));
    // A failed attempt is not an end: the status stays 0 and the session waits for its second
    // timer, ticked by hand here to get the next attempt.
    emit socket->ConnectFailed();
    EXPECT_TRUE(session->RetryPending());
    EXPECT_EQ(session->ReadyToClose(), 0);
    session->Timer2_Timer();
    EXPECT_EQ(socket->connects.size(), 2);
    emit socket->ConnectFailed();
    session->Disconnect(0);
    EXPECT_FALSE(session->RetryPending());
    EXPECT_EQ(session->ReadyToClose(), 2);

    // Reasons 4 and 2 become the status as given, where 0 above turned into 2.
    for (qint16 reason : {qint16(4), qint16(2)}) {
        SetUp();
        ASSERT_TRUE(session->Download(settings));
        session->Disconnect(reason);
        EXPECT_EQ(session->ReadyToClose(), reason);
    }
}

TEST_F(DownloadSessionTest, StartThatCannotBeginFails)
{
    // A start fails when the socket cannot begin, when no address is given, or when a download is
    // already running. SetUp brings back a bindable socket and the address in between.
    socket->bindable = false;
    EXPECT_FALSE(session->Download(settings));
    SetUp();
    settings.RemoteIP.clear();
    EXPECT_FALSE(session->Chat(settings));
    SetUp();
    EXPECT_TRUE(session->Download(settings));
    EXPECT_FALSE(session->Download(settings));
}

TEST(BazvinDownloadTest, StartCopiesTheCallersValues)
{
    auto* socket = new ScriptedSocket;
    BazvinDownload object(socket);
    object.setRemoteIP(QStringLiteral("127.0.0.1"));
    object.setRemoteport(65535);
    // The host's strings go out as Latin-1, one byte for each character, so the accented e becomes
    // the single byte E9.
    object.setRemoteFolder(QStringLiteral("Caf\u00e9 table\\"));
    object.setUserName(QStringLiteral("Zo\u00eb"));
    EXPECT_EQ(object.TempStatus(), QString());
    EXPECT_EQ(object.FolderLengthBytes(), 0);
    EXPECT_TRUE(object.Download());
    EXPECT_EQ(object.FolderLengthBytes(), 1);
    // The property takes the new value, but the session keeps what it was started with: the 111
    // message below still names the first folder.
    object.setRemoteFolder(QStringLiteral("Other\\"));
    EXPECT_EQ(object.RemoteFolder(), QStringLiteral("Other\\"));
    EXPECT_EQ(socket->connects, QStringList{QStringLiteral("127.0.0.1:65535")});
    socket->Accept();
    socket->Deliver("500");
    socket->Deliver("206");
    EXPECT_EQ(socket->sent, (QList<QByteArray>{"106Zo\xeb", "111Caf\xe9 table\\"}));
    EXPECT_EQ(object.TempStatus(), QString());
    EXPECT_FALSE(object.TakeCallFailure());
    // A second start fails the call.
    object.Chat();
    // Chat returns nothing, so the refusal of a second start shows only here; after the successful
    // Download the same call gave false.
    EXPECT_TRUE(object.TakeCallFailure());
}

} // namespace

namespace {

// A download object whose session has been greeted and introduced by a scripted seller.
struct GreetedDownload
{
    ScriptedSocket* socket = new ScriptedSocket;
    BazvinDownload object{socket};

    explicit GreetedDownload(bool chat)
    {
        object.setRemoteIP(QStringLiteral("127.0.0.1"));
        object.setRemoteFolder(QStringLiteral("Lamp\\"));
        object.setLocalPath(QStringLiteral("/nowhere/"));
        object.setFileExclusions(QStringLiteral(".exe"));
        // Both branches must have the same type, and Chat returns nothing, so the result of
        // Download is cast to void.
        chat ? object.Chat() : void(object.Download());
        socket->Accept();
        socket->Deliver("500");
        socket->Deliver("206");
    }
};

} // namespace

TEST(BazvinDownloadTest, PeerTextsReachTheHostAsOneLineAndTheFileListIsBounded)
{
    GreetedDownload download(false);
    // The explicit 26 keeps the closing zero byte in the arrival. CR, LF and zero each become one
    // space, hence two spaces before mary and one after. Since FileList separates its entries with
    // CR LF, a name could otherwise pass for two entries.
    download.socket->Deliver(QByteArray("2020000000300xxxsum\r\nmary\0", 26));
    EXPECT_EQ(download.object.CurrentFile(), QStringLiteral("sum  mary "));
    download.socket->Deliver(header(5, 2, QByteArray("evil\r\nfake.txt\0x.exe", 20)));
    EXPECT_EQ(download.object.CurrentFile(), QStringLiteral("evil  fake.txt x.exe (skipped)"));
    EXPECT_EQ(download.object.FileList(), QStringLiteral("evil  fake.txt x.exe (skipped)\r\n"));
    // A seller that never stops announcing files cannot grow the list without end.
    for (int i = 0; i < 3000; ++i)
        download.socket->Deliver(
            header(5, 2, QByteArray(60, 'n') + QByteArray::number(i) + ".exe"));
    // An entry is about 80 characters here: 60 letters, a number, .exe, the skipped mark and CR
    // LF. All 3000 would make nearly 240000, so the list has to drop entries, and the newest must
    // stay in front.
    EXPECT_LE(download.object.FileList().size(), 64 * 1024);
    EXPECT_TRUE(download.object.FileList().startsWith(QString(60, QLatin1Char('n')) + "2999.exe"));

    GreetedDownload chat(true);
    QSignalSpy lines(&chat.object, &BazvinDownload::ChatMessage);
    QSignalSpy refused(&chat.object, &BazvinDownload::ChatRejected);
    chat.socket->Deliver("900");
    chat.socket->Deliver(QByteArray("901one\r\ntwo\0three\xFE", 18));
    ASSERT_EQ(lines.count(), 1);
    EXPECT_EQ(lines.at(0).at(0).toString(), QStringLiteral("one  two three"));

    GreetedDownload declined(true);
    QSignalSpy rejected(&declined.object, &BazvinDownload::ChatRejected);
    declined.socket->Deliver(QByteArray("902not\nnow\0", 11));
    ASSERT_EQ(rejected.count(), 1);
    EXPECT_EQ(rejected.at(0).at(0).toString(), QStringLiteral("not now "));
}
