// The download session's side of a peer connection, driven without a network: the first
// byte picks a download, a chat or a self-test, and each following byte an event (an
// arrival of the next chunk, a flush or retry tick, a call of the host, the peer's close).
// Received files must land in the download folder and nowhere else.

#include "FuzzSupport.h"
#include "peer/download/CDownload.h"
#include "peer/download/PeerSocket.h"

#include <QDir>

namespace {

class ScriptedSocket : public PeerSocket
{
public:
    bool Connect(const QString&, quint16, quint16) override { return true; }
    bool IsConnected() const override { return connected; }
    bool Send(const QByteArray& message) override
    {
        sentBytes += message.size();
        return connected && !failSends;
    }
    void Close() override { connected = false; }

    void accept()
    {
        connected = true;
        emit Connected();
    }
    void deliver(const QByteArray& data) { emit Arrived(data); }
    void hangUp()
    {
        connected = false;
        emit PeerClosed();
    }
    void refuse() { emit ConnectFailed(); }

    bool connected = false;
    bool failSends = false;
    qint64 sentBytes = 0;
};

// The file list keeps only its newest entries; a little over its bound for the one entry
// that pushed it over.
constexpr qsizetype kFileListBound = 64 * 1024 + 4096;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::beginRun();
    const QString work = fuzz::scratchFolder() + QStringLiteral("/work");
    const QString root = work + QStringLiteral("/download");
    fuzz::emptyFolder(work);
    QDir().mkpath(root);

    fuzz::Input input(data, size);
    const uint8_t mode = input.byte();
    auto* socket = new ScriptedSocket;
    CDownload session(socket);

    CDownload::Settings settings;
    settings.UserName = "buyer";
    settings.RemoteIP = QStringLiteral("127.0.0.1");
    settings.remoteport = 4000;
    settings.RemoteFolder = "Red bike\\";
    settings.LocalPath = root + QLatin1Char('/');
    settings.MegaByteMax = (mode >> 2) & 1 ? 0.001 : 2;
    settings.FileExclusions = QStringLiteral(".exe\\.bat");
    switch (mode % 3) {
    case 0:
        session.Download(settings);
        break;
    case 1:
        session.Chat(settings);
        break;
    default:
        session.SelfTest(settings);
        break;
    }
    socket->failSends = (mode >> 3) & 1;
    socket->accept();

    while (!input.atEnd()) {
        const uint8_t event = input.byte();
        switch (event % 8) {
        case 0:
        case 1:
        case 2:
            socket->deliver(input.arrival((event >> 3) & 7));
            break;
        case 3:
            session.Timer1_Timer();
            break;
        case 4:
            session.Timer2_Timer();
            break;
        case 5:
            switch ((event >> 3) % 5) {
            case 0:
                session.SendChatString(input.chunk());
                break;
            case 1:
                session.Typed();
                break;
            case 2:
                session.RescindTyped();
                break;
            case 3:
                session.ChatDisconnect();
                break;
            default:
                session.Disconnect(int16_t(input.byte()));
                break;
            }
            break;
        case 6:
            socket->hangUp();
            break;
        default:
            socket->refuse();
            break;
        }
        FUZZ_CHECK(session.FileList().size() <= kFileListBound);
        FUZZ_CHECK(session.FileProgressBytes() >= 0);
        FUZZ_CHECK(session.FileProgressBytes() <= std::max<qint64>(0, session.FileLengthBytes()));
    }
    session.Disconnect(0);
    FUZZ_CHECK(session.ReadyToClose() != 0);
    FUZZ_CHECK(fuzz::onlyInside(root));
    return 0;
}
