// Serving a listing folder: the listing, the summary, the headers and the streamed pieces.

#include "FileCallCount.h"
#include "peer/protocol/PeerProtocol.h"
#include "peer/upload/CUpLoad.h"
#include "peer/upload/ListingFolder.h"
#include "support/TestFiles.h"
#include "UploadScriptedLink.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Serves files from a temporary folder tree through a scripted link and checks what the peer would
// receive. A download runs in a fixed order: 111 asks for the total, 100 for the first header, 105
// for the data, then 102 confirms the file or 104 skips it, until 203 ends the transfer. Serving
// brings a session up to the point after the hello, so its tests start with the query. The link
// delivers arrivals directly, so answers can be checked as soon as arrive returns. Two tests call
// ListingFolder directly for its rules on names, links and folders.
QByteArray bytesOf(int length, char seed)
{
    QByteArray data(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i)
        data[i] = static_cast<char>(seed + i * 7);
    return data;
}

// A shared root with the listing "Red bike": files of 0, 10 and 300 bytes, and what must
// never be served: a sub-folder, a hidden file, links to a file outside the root.
struct SharedRoot
{
    QTemporaryDir dir;
    // Members are initialized in the order they are declared, so dir must come before root, and
    // root before listing.
    QString root = dir.path() + "/ads";
    QString listing = root + "/Red bike";
    QByteArray ten = bytesOf(10, 'a');
    QByteArray threeHundred = bytesOf(300, 'b');

    SharedRoot()
    {
        QDir().mkpath(listing + "/sub");
        TestFiles::write(listing + "/empty.txt", {});
        TestFiles::write(listing + "/ten.txt", ten);
        TestFiles::write(listing + "/three.jpg", threeHundred);
        TestFiles::write(listing + "/sub/inner.txt", "inner");
        TestFiles::write(listing + "/.hidden", "hidden");
        TestFiles::write(dir.path() + "/secret.txt", "secret");
        // The link has an ordinary name and a target with content, so only the check for links can
        // keep it out.
        QFile::link(dir.path() + "/secret.txt", listing + "/link.txt");
        // Escape sits directly below the root like a valid listing but leads to the folder above
        // it.
        QFile::link(dir.path(), root + "/Escape");
        // This folder exists and can be resolved, yet it holds nothing to serve, which is a
        // different case from a missing one.
        QDir().mkpath(root + "/Only empty");
        TestFiles::write(root + "/Only empty/empty.txt", {});
    }
    // Names other than ten.txt get the 300 bytes, so this is meant only for the two files that are
    // served.
    QByteArray contentOf(const QString& name) const
    {
        return name == "ten.txt" ? ten : threeHundred;
    }
};

struct Serving
{
    SharedRoot shared;
    CUpLoad upload;
    UploadScriptedLink* link = new UploadScriptedLink;

    Serving()
    {
        upload.attachLink(link);
        upload.LocalPath = shared.root + "/";
        upload.BufferSize = 256;
        EXPECT_TRUE(upload.Upload());
        // The session takes no query before the hello. Clearing the list afterwards drops the
        // greeting and the 206, so lastSent shows only answers to the test's own messages.
        link->arrive("106bob");
        link->sent.clear();
    }
    QByteArray lastSent() const { return link->sent.isEmpty() ? QByteArray() : link->sent.last(); }
};

} // namespace

TEST(UploadServing, ListsOnlyPlainFilesOfAtLeastOneByte)
{
    SharedRoot shared;
    const auto entries = ListingFolder::listNonEmptyFiles(shared.listing);
    ASSERT_TRUE(entries);
    QStringList names;
    for (const ListingFolder::Entry& e : *entries)
        names.append(e.name);
    // The order of the folder's entries is not promised, so the names are sorted before comparing.
    names.sort();
    EXPECT_EQ(names, (QStringList{"ten.txt", "three.jpg"}));
    EXPECT_FALSE(ListingFolder::openForReading(shared.listing, "link.txt"));
    EXPECT_FALSE(ListingFolder::openForReading(shared.listing, "sub"));
    // Opening checks the name by itself and does not rely on the name having come from the
    // listing.
    EXPECT_FALSE(ListingFolder::openForReading(shared.listing, "../../secret.txt"));
    EXPECT_TRUE(ListingFolder::openForReading(shared.listing, "ten.txt"));
}

TEST(UploadServing, ResolvesOnlyFoldersDirectlyBelowTheRoot)
{
    SharedRoot shared;
    struct Case
    {
        QByteArray listing;
        bool found;
    };
    // Upper and lower case do not matter, and the closing backslash may be missing. The last name
    // is given with its length, 10 bytes, because it contains a zero byte. Without the length it
    // would end there and become "Red bike", which is found.
    const Case cases[] = {
        {"Red bike\\", true},
        {"RED BIKE\\", true},
        {"Red bike", true},
        {".\\", false},
        {"..\\", false},
        {"\\", false},
        {"Red bike\\sub\\", false},
        {"../ads/Red bike\\", false},
        {"Escape\\", false},
        {"Missing\\", false},
        {QByteArray("Red bike\0\\", 10), false},
    };
    for (const Case& c : cases) {
        // The host may write the root with no ending, a slash or a backslash, and the outcome has
        // to be the same.
        for (const QString& root : {shared.root, shared.root + "/", shared.root + "\\"}) {
            const auto folder = ListingFolder::resolve(root, c.listing);
            EXPECT_EQ(folder.has_value(), c.found) << c.listing.constData();
            if (folder) {
                EXPECT_EQ(QDir::cleanPath(*folder), shared.listing);
            }
        }
    }
}

TEST(UploadServing, ServesAFolderOfZeroTenAndThreeHundredBytes)
{
    Serving s;
    s.link->arrive("111Red bike\\");
    // 202 and the total in ten digits: 10 + 300 = 310. The empty file counts neither here nor in
    // FileCount.
    EXPECT_EQ(s.lastSent(), QByteArray("2020000000310"));
    EXPECT_EQ(s.upload.FolderLengthBytes, 310);
    EXPECT_EQ(s.upload.FileCount, 2);
    EXPECT_EQ(s.upload.ReadyToClose, EndStatusRunning);

    s.link->arrive("100Red bike\\");
    // The session's own order is taken as the expected one, since the order on disk can differ
    // between systems.
    const QStringList order = s.upload.FileNames;
    ASSERT_EQ(order.size(), 2);
    QByteArray expectedData;
    for (int i = 0; i < 2; ++i) {
        const QString name = order.at(i);
        const QByteArray content = s.shared.contentOf(name);
        // Each header carries its own file's size but the same count, 2, for the whole folder. The
        // first one answers the 100, the second the 102 at the end of the first round.
        const QByteArray header = *PeerProtocol::fileHeader(content.size(), 2, name.toLatin1());
        EXPECT_EQ(s.lastSent(), header);
        // Announcing a file does not make it the current one. That happens when the peer asks for
        // its data.
        EXPECT_TRUE(s.upload.CurrentFile.isEmpty() || s.upload.CurrentFile != name);
        s.link->pieces.clear();
        s.link->arrive("105");
        EXPECT_EQ(s.upload.CurrentFile, name);
        EXPECT_EQ(s.link->data(), content);
        // 300 bytes at a BufferSize of 256 go out as 256 and 44.
        if (content.size() == 300) {
            ASSERT_EQ(s.link->pieces.size(), 2);
            EXPECT_EQ(s.link->pieces.at(0).size(), 256);
            EXPECT_EQ(s.link->pieces.at(1).size(), 44);
        }
        // This counter runs one ahead of the bytes sent: 11 after ten bytes, 301 after three
        // hundred. FolderProgressBytes has no such extra and ends at exactly 310.
        EXPECT_EQ(s.upload.FileProgressBytes, content.size() + 1);
        EXPECT_EQ(s.upload.StreamActive, 0);
        EXPECT_EQ(s.upload.FileNumber(), i + 1);
        s.link->arrive("105"); // a second request for the same file sends nothing more
        EXPECT_EQ(s.link->data(), content);
        s.link->arrive("102");
    }
    EXPECT_EQ(s.lastSent(), QByteArray("203"));
    EXPECT_TRUE(s.upload.TransferDone);
    EXPECT_EQ(s.upload.ReadyToClose, EndStatusDone);
    EXPECT_EQ(s.upload.FolderProgressBytes, 310);
    // New lines go in front, so the file served last comes first.
    EXPECT_EQ(s.upload.FileList, order.at(1) + "\r\n" + order.at(0) + "\r\n");
    s.link->peerCloses();
    EXPECT_EQ(s.upload.ReadyToClose, EndStatusDone);
}

TEST(UploadServing, SkippedFilesAreListedAndTheLastSkipEndsTheTransfer)
{
    Serving s;
    s.link->arrive("111Red bike\\");
    s.link->arrive("100Red bike\\");
    const QStringList order = s.upload.FileNames;
    s.link->arrive("105");
    s.link->arrive("102");
    // The second file has been announced but not requested. Skipping it leaves nothing to
    // announce, so the session answers 203 as after a normal end.
    s.link->arrive("104");
    EXPECT_EQ(s.upload.SkipCount, 1);
    EXPECT_EQ(s.upload.FileList, order.at(1) + " (Skipped)\r\n" + order.at(0) + "\r\n");
    EXPECT_EQ(s.lastSent(), QByteArray("203"));
    EXPECT_TRUE(s.upload.TransferDone);
    EXPECT_EQ(s.upload.ReadyToClose, EndStatusDone);
    EXPECT_EQ(s.upload.FileNumber(), 2);
    s.link->arrive("104"); // nothing is announced any more
    EXPECT_EQ(s.upload.SkipCount, 1);
}

TEST(UploadServing, RefusedOrEmptyListingsCloseWithAborted)
{
    const QByteArray listings[] = {"Only empty\\", "Missing\\",       ".\\",
                                   "..\\",         "Red bike\\sub\\", "Escape\\"};
    for (const QByteArray& listing : listings) {
        for (const char* code : {"111", "100"}) {
            Serving s;
            // A request is taken only after an accepted query, so a good one goes first. This also
            // shows that the request's own folder is checked, and that an earlier good query does
            // not open another one.
            if (QByteArray(code) == "100") {
                s.link->arrive("111Red bike\\");
                s.link->sent.clear();
            }
            s.link->arrive(code + listing);
            EXPECT_TRUE(s.link->sent.isEmpty()) << listing.constData();
            EXPECT_EQ(s.link->ownCloses, 1) << listing.constData();
            EXPECT_EQ(s.upload.ReadyToClose, EndStatusAborted) << listing.constData();
        }
    }
}

TEST(UploadServing, PeerClosingBeforeTheFilesIsPeerClosed)
{
    Serving s;
    s.link->arrive("111Red bike\\");
    // The total was sent but no transfer was completed, so the close counts as early.
    s.link->peerCloses();
    EXPECT_EQ(s.upload.ReadyToClose, EndStatusPeerClosed);
}

TEST(UploadServing, StreamWaitsWhenTheSocketIsFullAndResumes)
{
    Serving s;
    const QByteArray content = bytesOf(1000, 'z');
    QDir().mkpath(s.shared.root + "/Big");
    TestFiles::write(s.shared.root + "/Big/big.bin", content);
    s.link->arrive("111Big\\");
    s.link->arrive("100Big\\");
    EXPECT_EQ(s.lastSent(), QByteArray("2000000010000001big.bin"));
    // Room for two pieces of 256. The third write gets WouldBlock, and the progress stands at 512
    // + 1 with the stream still active.
    s.link->roomForData = 512;
    s.link->arrive("105");
    EXPECT_EQ(s.upload.FileProgressBytes, 513);
    EXPECT_EQ(s.upload.StreamActive, 1);
    // Lifts the limit and signals that the link can send again. The stream goes on from byte 512
    // without another 105 from the peer.
    s.link->makeRoom(-1);
    EXPECT_EQ(s.link->data(), content);
    EXPECT_EQ(s.upload.FileProgressBytes, 1001);
    EXPECT_EQ(s.upload.StreamActive, 0);

    // A file grown after its header is sent only up to its announced length.
    Serving grown;
    QDir().mkpath(grown.shared.root + "/Big");
    TestFiles::write(grown.shared.root + "/Big/big.bin", content);
    grown.link->arrive("111Big\\");
    grown.link->arrive("100Big\\");
    // File data has no end mark, so the peer counts bytes by the header. Anything beyond the
    // announced 1000 would be read as the next message, and the added text looks like one.
    TestFiles::write(grown.shared.root + "/Big/big.bin", content + "209extra");
    grown.link->arrive("105");
    EXPECT_EQ(grown.link->data(), content);
}

TEST(UploadServing, UnopenableFileIsAbortedWithTheConnectionLeftOpen)
{
    Serving s;
    s.link->arrive("111Red bike\\");
    s.link->arrive("100Red bike\\");
    // The file goes after its header was sent, so opening it fails only when the data is
    // requested.
    QFile::remove(s.shared.listing + "/" + s.upload.FileNames.first());
    s.link->arrive("105");
    EXPECT_EQ(s.upload.ReadyToClose, EndStatusAborted);
    EXPECT_EQ(s.link->ownCloses, 0);
    EXPECT_TRUE(s.link->pieces.isEmpty());
}

TEST(UploadServing, ListingLargerThanTheTotalCanCarryIsRefused)
{
    // Sparse files: the sizes are real, the disk holds almost nothing.
    const auto listingOf = [](const QString& folder, qint64 last) {
        QDir().mkpath(folder);
        // 999999999 is the largest size that fits the header's nine digits. Two such files make
        // 1999999998, and 147483649 more gives 2147483647, the largest signed 32-bit value, which
        // is still served. One byte more is refused.
        const qint64 sizes[] = {999'999'999, 999'999'999, last};
        for (int i = 0; i < 3; ++i) {
            QFile file(folder + QStringLiteral("/part%1.bin").arg(i));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_TRUE(file.resize(sizes[i]));
        }
    };
    Serving fits;
    listingOf(fits.shared.root + "/Fits", 147'483'649);
    fits.link->arrive("111Fits\\");
    EXPECT_EQ(fits.lastSent(), QByteArray("2022147483647"));
    EXPECT_EQ(fits.upload.ReadyToClose, EndStatusRunning);

    Serving over;
    listingOf(over.shared.root + "/Over", 147'483'650);
    over.link->arrive("111Over\\");
    EXPECT_TRUE(over.link->sent.isEmpty());
    EXPECT_EQ(over.link->ownCloses, 1);
    EXPECT_EQ(over.upload.ReadyToClose, EndStatusAborted);
}

TEST(UploadServing, PiecesAreCutFromBlocksNotFetchedOneByOne)
{
    Serving s;
    const QByteArray content = bytesOf(1024 * 1024, 'r');
    TestFiles::write(s.shared.root + "/Big/big.bin", content);
    s.link->arrive("111Big\\");
    s.link->arrive("100Big\\");
    // Counting starts after the query and the request, so only the calls made while streaming are
    // measured.
    const long long before = FileCallCount::SoFar();
    s.link->arrive("105");
    const long long calls = FileCallCount::SoFar() - before;
    // Every piece is the size the host set, and the bytes are those of the file.
    ASSERT_EQ(s.link->pieces.size(), content.size() / 256);
    EXPECT_TRUE(std::all_of(s.link->pieces.cbegin(), s.link->pieces.cend(),
                            [](const QByteArray& piece) { return piece.size() == 256; }));
    EXPECT_EQ(s.link->data(), content);
    // 4096 pieces, but the file's size and position are asked for a few dozen times only.
    EXPECT_GT(calls, 0);
    // One call for each piece would already make 4096.
    EXPECT_LT(calls, 200);
}
