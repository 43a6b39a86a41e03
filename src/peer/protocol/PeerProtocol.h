#pragma once

// The wire protocol between the download and the upload component.
//
// One TCP connection carries one exchange: a listing download, a chat, or a listener probe.
// A message is a three-digit code followed by its payload, sent in one write; each arrival
// on a connection is read as exactly one message (no length prefix, no separator). Outside
// the client's raw-data phase an arrival is at most `MaxMessageBytes` long.
// Everything here is bytes in the system's code page, never converted.

#include <optional>
#include <QByteArray>

namespace PeerProtocol {

enum class Code : int
{
    ServerReady = 500,   // serving side: greeting
    ServerBusy = 501,    // serving side: greeting of a peer that must wait
    UserHello = 106,     // client: its user name
    UserAccepted = 206,  // serving side: answer to UserHello
    FolderQuery = 111,   // client: listing name; asks for the total size
    FolderSummary = 202, // serving side: total size, 10 digits
    FolderRequest = 100, // client: listing name; asks for the first file
    FileHeader = 200,    // serving side: length (9 digits), count (4 digits), file name
    SendFile = 105,      // client: accepts the announced file; raw bytes follow
    SkipFile = 104,      // client: refuses the announced file
    FileReceived = 102,  // client: holds all bytes of the file
    AllSent = 203,       // serving side: no file left
    ListenProbe = 108,   // client: self-test of the listener
    ListenProbeOk = 208, // serving side: the probe came from this machine
    ChatRequest = 800,   // client: listing name; asks for a chat
    ChatAccepted = 900,  // serving side
    ChatRefused = 902,   // serving side: the refusal text
    ChatLine = 901,      // either way: chat text ended by ChatEndByte
    ChatEnd = 903,       // either way
    TypingStarted = 906, // either way
    TypingStopped = 907, // either way
};

// A chat line's text ends at this byte.
inline constexpr char ChatEndByte = '\xFE';

// The longest message accepted outside the raw-data phase; a longer arrival closes the
// connection.
inline constexpr qsizetype MaxMessageBytes = 64 * 1024;

// The widths of the fixed number fields, and the largest values they hold.
inline constexpr int FileLengthDigits = 9;
inline constexpr int FileCountDigits = 4;
inline constexpr int FolderLengthDigits = 10;
inline constexpr qint64 MaxFileLength = 999'999'999;
inline constexpr int MaxFileCount = 9'999;
// The folder total travels in ten digits, but every peer adds it up and reads it as a
// 32-bit signed number: a larger total is never announced.
inline constexpr qint64 MaxFolderLength = 2'147'483'647;

// Fixed texts of the exchange.
inline constexpr char BusyRefusalText[] = "User is busy. Please try again later.";
inline constexpr char ProbeUserName[] = "Listening...";
inline constexpr char ChatSessionText[] = "Chat Session";
inline constexpr char ChatDeclinedText[] = "Chat Declined";
inline constexpr char ChatDisconnectedText[] = "Chat Disconnected";
inline constexpr char SkippedMark[] = " (Skipped)";
inline constexpr char LineEnd[] = "\r\n";

// The three digits of a code as sent.
QByteArray codeText(Code code);

// A message: the code's three digits followed by the payload.
QByteArray message(Code code, const QByteArray& payload = {});

// "202" and the total, 10 digits; nothing when the total is negative or above
// MaxFolderLength.
std::optional<QByteArray> folderSummary(qint64 totalLength);

// "200", the length (9 digits), the count (4 digits) and the name; nothing when a number
// is negative or does not fit its field.
std::optional<QByteArray> fileHeader(qint64 fileLength, int fileCount, const QByteArray& name);

// "901", the text and the end byte. The text goes as it is, an end byte inside included.
QByteArray chatLine(const QByteArray& text);

// One arrival read as a message: the code is the number in its first three characters (0
// when they start with no digit), the payload everything after them.
struct Arrival
{
    int code = 0;
    QByteArray payload;
};
Arrival readArrival(const QByteArray& arrival);

// The value of the leading decimal digits of a field; 0 when it starts with no digit.
// Saturates instead of overflowing.
qint64 leadingNumber(const QByteArray& field);

// The fields of a FileHeader's payload (what follows the code).
struct FileHeaderFields
{
    qint64 length = 0;
    int count = 0;
    QByteArray name;
};
FileHeaderFields readFileHeader(const QByteArray& payload);

// The total of a FolderSummary's payload, read from its start to its end.
qint64 readFolderSummary(const QByteArray& payload);

// The text that a FolderSummary may carry: from the arrival's 17th character on, where a
// FileHeader's name starts (so empty for the usual summary of 13 characters).
QByteArray readFolderSummaryText(const QByteArray& payload);

// The text of a ChatLine's payload: the bytes before the first end byte, or the whole
// payload when it holds none or starts with it.
QByteArray readChatText(const QByteArray& payload);

} // namespace PeerProtocol
