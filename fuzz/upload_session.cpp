// The upload session's side of a peer connection, driven without a network: the first byte
// sets how the session starts (ready or busy, the piece size), each following byte an event
// (an arrival of the next chunk, room on the link, an over-long arrival, the peer's close,
// a call of the host). The listings lie in a folder beside a secret file that symbolic links
// inside the listings point at: no byte of it may ever be sent.

#include "FuzzSupport.h"
#include "peer/upload/CUpLoad.h"
#include "peer/upload/PeerLink.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

// Its text is written only to outside/secret.txt, so a message or piece that holds it must have
// been read through one of the two symbolic links.
const QByteArray kSecret = "SECRET-OUTSIDE-THE-LISTINGS";

// Takes the place of the network for one session. What the session sends is searched for the
// secret, and the loop below calls arrive, makeRoom, tooLong and peerCloses to raise the signals a
// real connection would raise.
class ScriptedLink : public PeerLink
{
public:
    bool send(const QByteArray& message) override
    {
        if (!connected || sendFails)
            return false;
        sentBytes += message.size();
        leaked = leaked || message.contains(kSecret);
        return true;
    }
    qint64 write(const QByteArray& piece) override
    {
        if (!connected)
            return WriteFailed;
        if (room == 0)
            return WouldBlock;
        // A piece may be taken in part: with room for 100 bytes, a piece of 292 returns 100 and
        // the next write returns WouldBlock until makeRoom gives more.
        const qint64 taken = std::min<qint64>(room, piece.size());
        room -= taken;
        leaked = leaked || piece.contains(kSecret.left(8));
        return taken;
    }
    bool isConnected() const override { return connected; }
    void close() override { connected = false; }
    QString localAddress() const override { return QStringLiteral("127.0.0.1"); }
    QString peerAddress() const override
    {
        return peerIsLocal ? localAddress() : QStringLiteral("10.0.0.9");
    }

    void arrive(const QByteArray& arrival) { emit arrived(arrival); }
    void makeRoom(qint64 bytes)
    {
        room = bytes;
        emit readyToSend();
    }
    void tooLong() { emit overlong(); }
    void peerCloses()
    {
        // Cleared before the signal, so whatever answers peerClosed already finds the link closed
        // and its sends refused.
        connected = false;
        emit peerClosed();
    }

    bool connected = true;
    bool sendFails = false;
    bool peerIsLocal = true;
    bool leaked = false;
    qint64 room = 1 << 20;
    qint64 sentBytes = 0;
};

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// The listings, made once: they are only read.
QString listingsRoot()
{
    static const QString root = [] {
        const QString listings = fuzz::scratchFolder() + QStringLiteral("/listings");
        const QString ads = listings + QStringLiteral("/ads");
        writeFile(listings + QStringLiteral("/outside/secret.txt"), kSecret);
        writeFile(ads + QStringLiteral("/Lamp/lamp.txt"), "light");
        writeFile(ads + QStringLiteral("/Lamp/photo.jpg"), QByteArray(3000, 'p'));
        writeFile(ads + QStringLiteral("/Lamp/empty.txt"), QByteArray());
        writeFile(ads + QStringLiteral("/Red bike/index.html"), "<html>bike</html>");
        // A relative target counts from the link's own folder: from ads/Lamp, "../.." is the
        // listings folder, while the link placed directly in ads needs a single "..".
        QFile::link(QStringLiteral("../../outside/secret.txt"),
                    ads + QStringLiteral("/Lamp/leak.txt"));
        QFile::link(QStringLiteral("../outside"), ads + QStringLiteral("/Linked"));
        return ads;
    }();
    return root;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::beginRun();
    const QString root = listingsRoot();
    fuzz::Input input(data, size);
    const uint8_t start = input.byte();

    CUpLoad upload;
    auto* link = new ScriptedLink;
    upload.attachLink(link);
    upload.LocalPath = root + QLatin1Char('/');
    // The upper four bits give piece sizes from 1 to 1456 bytes (15 * 97 + 1), so the size is
    // never 0; a start byte of 0x30 gives 292.
    upload.BufferSize = 1 + (start >> 4) * 97;
    if (start & 1)
        upload.ReadyToClose = EndStatusBusy;
    link->peerIsLocal = !(start & 2);
    upload.Upload();

    while (!input.atEnd()) {
        const uint8_t event = input.byte();
        switch (event % 8) {
        case 0:
        case 1:
        case 2:
            // Three of the eight events are arrivals, so much of the input reaches the session as
            // peer data. Bits 3 to 5 of the event byte are passed on as the length shift, 0 to 7.
            link->arrive(input.arrival((event >> 3) & 7));
            break;
        case 3:
            // The room ranges from 0, which blocks the next write, to 255 << 15, which is 8355840
            // bytes.
            link->makeRoom(qint64(input.byte()) << ((event >> 3) & 15));
            break;
        case 4:
            link->tooLong();
            break;
        case 5:
            link->peerCloses();
            break;
        case 6:
            link->sendFails = !link->sendFails;
            break;
        default:
            // Here the low three bits are 7, so the next three choose the host's call: event 0x0F
            // gives 1, the chat approval.
            switch ((event >> 3) % 8) {
            case 0:
                upload.SendChatString(input.chunk());
                break;
            case 1:
                upload.SendChatApproval();
                break;
            case 2:
                upload.SendChatRejection(input.chunk());
                break;
            case 3:
                upload.ChatDisconnect();
                break;
            case 4:
                upload.Typed();
                break;
            case 5:
                upload.RescindTyped();
                break;
            case 6:
                upload.Disconnect();
                break;
            default:
                upload.Upload();
                break;
            }
            break;
        }
        // Runs what the event has queued before the checks look at the session, so a leak on a
        // queued path is found in the same round.
        QCoreApplication::processEvents();
        FUZZ_CHECK(!link->leaked);
        FUZZ_CHECK(upload.FileProgressBytes >= 0);
        FUZZ_CHECK(upload.FolderLengthBytes >= 0);
    }
    upload.Unload();
    return 0;
}
