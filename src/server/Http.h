#pragma once

// Module http: fetches one file from a web server with an HTTP GET, into a local file or
// into memory, directly or through the proxy of the settings, on the one socket `sckhttp`.
// Both calls block while they pump events after every chunk, so the program stays alive
// and a transfer can be cancelled (`HttpCancelled`) or give way to the server link (any
// `ServerState` but 0 abandons it). Failures are reported through ShowStatus.
//
// Whatever a web server sends, a call is bounded: a body ends only at the server's orderly
// close, after every byte its header announced (a reset or a short close is a read error);
// the header, the body and the whole transfer have limits; and an answer whose framing the
// client does not read (chunks, an unreadable length) fails instead of being stored.

#include "server/HttpSocket.h"

#include <memory>
#include <QByteArray>
#include <QString>

namespace http {

// What a fetched body is for, which bounds its size and how long the transfer may take: a
// file kept on disk, or a text the program holds in memory (HttpGetText, and small files
// that are read whole, like the start-up configuration).
enum class BodyKind
{
    File,
    Text,
};

struct TransferLimits
{
    qint64 bodyBytes; // a longer body fails the call
    int totalMs;      // so does a transfer that takes longer, however steadily it trickles
};
constexpr TransferLimits kFileLimits{64 * 1024 * 1024, 10 * 60 * 1000};
constexpr TransferLimits kTextLimits{1024 * 1024, 60 * 1000};

// Fetches Folder + FileName from Host:Port into LocalPath (raw bytes, replacing an earlier
// file). True when the whole body arrived; on false no partial file is left. RecordAddress
// puts the socket's local address into `OwnAddress` once connected.
bool HttpGetFile(const QString& fileName, const QString& localPath, const QString& host,
                 const QString& folder, const QString& port, bool recordAddress = false,
                 BodyKind kind = BodyKind::File);

// The same into `text`, which receives the body (appended; callers pass it empty). On false
// it holds whatever had arrived and must not be used.
bool HttpGetText(const QString& fileName, QByteArray& text, const QString& host,
                 const QString& folder, const QString& port, bool recordAddress = false);

// Sets up `sckhttp` once (the main window's load); the calls above set it up when needed.
void InitHttpSocket();
// Stops a running transfer and drops the socket (the main window's unload).
void ReleaseHttpSocket();

// The module's state, one struct so tests can reset it.
struct HttpState
{
    std::unique_ptr<HttpSocket> sckhttp;
    // A transfer is running: the single socket serves one at a time.
    bool busy = false;
    // How long name look-up and connecting may take, and how long a server may stay silent
    // during a transfer before it counts as a read error.
    int connectTimeoutMs = 30000;
    int readTimeoutMs = 60000;
    TransferLimits fileLimits = kFileLimits;
    TransferLimits textLimits = kTextLimits;
};
HttpState& httpState();

} // namespace http
