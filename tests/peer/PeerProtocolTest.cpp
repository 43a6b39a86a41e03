/*
 * Checks the helpers that build and read the peers' messages, and the rules for names and texts
 * that come from a peer, without sockets or files. A message is a three-digit code followed
 * directly by its payload; readArrival splits the two, and the field readers then take the payload
 * alone. Most tests run a table of inputs and print the failing one. They share no state, so they
 * can run in any order.
 */
#include "peer/protocol/PeerProtocol.h"

#include "peer/protocol/PeerNames.h"
#include "peer/protocol/PeerText.h"
#include "peer/protocol/TransferEndStatus.h"

#include <gtest/gtest.h>
#include <QList>

using namespace PeerProtocol;

// The digits are written out as literals, so a renumbered code fails here and does not pass by
// agreeing with itself.
TEST(PeerProtocol, CodesAreSentAsTheirThreeDigits)
{
    const std::pair<Code, const char*> cases[] = {
        {Code::ServerReady, "500"},   {Code::ServerBusy, "501"},    {Code::UserHello, "106"},
        {Code::UserAccepted, "206"},  {Code::FolderQuery, "111"},   {Code::FolderSummary, "202"},
        {Code::FolderRequest, "100"}, {Code::FileHeader, "200"},    {Code::SendFile, "105"},
        {Code::SkipFile, "104"},      {Code::FileReceived, "102"},  {Code::AllSent, "203"},
        {Code::ListenProbe, "108"},   {Code::ListenProbeOk, "208"}, {Code::ChatRequest, "800"},
        {Code::ChatAccepted, "900"},  {Code::ChatRefused, "902"},   {Code::ChatLine, "901"},
        {Code::ChatEnd, "903"},       {Code::TypingStarted, "906"}, {Code::TypingStopped, "907"},
    };
    for (const auto& [code, text] : cases) {
        EXPECT_EQ(codeText(code), QByteArray(text));
        EXPECT_EQ(readArrival(message(code, "x")).code, static_cast<int>(code)) << text;
    }
    EXPECT_EQ(message(Code::UserHello, "bob"), QByteArray("106bob"));
}

// The end-to-end tests compare readyToClose() with these plain numbers, so a reordering would
// change what callers read.
TEST(PeerProtocol, EndStatusValuesAreFixed)
{
    EXPECT_EQ(EndStatusRunning, 0);
    EXPECT_EQ(EndStatusPeerClosed, 1);
    EXPECT_EQ(EndStatusAborted, 2);
    EXPECT_EQ(EndStatusDone, 3);
    EXPECT_EQ(EndStatusTimedOut, 4);
    EXPECT_EQ(EndStatusBusy, 5);
}

TEST(PeerProtocol, NumbersArePaddedToTheirFieldsAndNeverOverflowThem)
{
    // Code 200, then nine digits of length (000000512), four of count (0003), then the name
    // without a separator.
    EXPECT_EQ(fileHeader(512, 3, "photo.jpg"), QByteArray("2000000005120003photo.jpg"));
    EXPECT_EQ(fileHeader(MaxFileLength, MaxFileCount, "a"), QByteArray("2009999999999999a"));
    EXPECT_EQ(folderSummary(310), QByteArray("2020000000310"));
    // The field has ten digits, but the limit is the largest signed 32-bit number, not 9999999999.
    EXPECT_EQ(folderSummary(MaxFolderLength), QByteArray("2022147483647"));
    EXPECT_EQ(folderSummary(0), QByteArray("2020000000000"));

    // One above the limit would need a tenth digit and push the count out of its place, so no
    // message is made at all. Negative lengths are refused as well.
    EXPECT_FALSE(fileHeader(MaxFileLength + 1, 1, "a"));
    EXPECT_FALSE(fileHeader(1, MaxFileCount + 1, "a"));
    EXPECT_FALSE(fileHeader(-1, 1, "a"));
    EXPECT_FALSE(folderSummary(MaxFolderLength + 1));
}

TEST(PeerProtocol, ReadsHeadersAndSummaries)
{
    const Arrival header = readArrival("2000000005120003photo.jpg");
    ASSERT_EQ(header.code, static_cast<int>(Code::FileHeader));
    const FileHeaderFields fields = readFileHeader(header.payload);
    EXPECT_EQ(fields.length, 512);
    EXPECT_EQ(fields.count, 3);
    EXPECT_EQ(fields.name, QByteArray("photo.jpg"));

    // Short or garbled fields read their leading digits only.
    const FileHeaderFields garbled = readFileHeader("12x");
    // The length field takes what there is, "12x", and reads 12; nothing remains for the count,
    // which becomes 0, or for the name.
    EXPECT_EQ(garbled.length, 12);
    EXPECT_EQ(garbled.count, 0);
    EXPECT_TRUE(garbled.name.isEmpty());

    EXPECT_EQ(readFolderSummary(readArrival("2020000000310").payload), 310);
    // More digits than a qint64 can hold give its maximum, not a wrapped or negative number.
    EXPECT_EQ(readFolderSummary("99999999999999999999999"), std::numeric_limits<qint64>::max());
}

TEST(PeerProtocol, ArrivalCodeIsTheLeadingDigitsOfThreeCharacters)
{
    struct Case
    {
        QByteArray arrival;
        int code;
        QByteArray payload;
    };
    // In "9a1x" the first three characters are "9a1": the code stops at the letter and is 9, while
    // the payload still begins at the fourth character, "x". Without a leading digit the code is
    // 0.
    const Case cases[] = {
        {"500", 500, ""}, {"999", 999, ""}, {"50", 50, ""},           {"", 0, ""},
        {"abc", 0, ""},   {"9a1x", 9, "x"}, {"1061234", 106, "1234"},
    };
    for (const Case& c : cases) {
        const Arrival a = readArrival(c.arrival);
        EXPECT_EQ(a.code, c.code) << c.arrival.constData();
        EXPECT_EQ(a.payload, c.payload) << c.arrival.constData();
    }
}

TEST(PeerProtocol, ChatTextEndsAtTheFirstEndByte)
{
    EXPECT_EQ(chatLine("hi"), QByteArray("901hi\xFE"));
    struct Case
    {
        QByteArray payload;
        QByteArray text;
    };
    // The literal is split after \xFE because the digits behind it would otherwise be read as part
    // of the same hex escape.
    const Case cases[] = {
        {"hello\xFE", "hello"},
        {"hello\xFE"
         "901second\xFE",
         "hello"}, // two lines in one arrival: the second is lost
        {"no end", "no end"},
        {"\xFE", "\xFE"},         // starts with the end byte: the whole payload
        {"\xFEtail", "\xFEtail"}, // ditto
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readChatText(c.payload), c.text) << c.payload.toHex().constData();
    // A text holding the end byte is sent as it is and reaches the peer cut before it.
    EXPECT_EQ(readChatText(readArrival(chatLine("ca\xFE"
                                                "fe"))
                               .payload),
              QByteArray("ca"));
}

TEST(PeerNames, ListingAndFileNameRules)
{
    struct Case
    {
        QByteArray name;
        bool plain;
    };
    // Bytes above ASCII are allowed; separators, colons, control characters and a leading dot are
    // not. The name with a zero byte gives its length, since it would otherwise end at "a".
    const Case cases[] = {
        {"photo.jpg", true},
        {"Red bike \xE9t\xE9", true},
        {"", false},
        {".", false},
        {"..", false},
        {".hidden", false},
        {"a\\b", false},
        {"a/b", false},
        {"../x", false},
        {"c:x", false},
        {QByteArray("a\0b", 3), false},
        {"tab\there", false},
        {"line\r\n", false},
        {"del\x7F", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PeerNames::isPlainName(c.name), c.plain) << c.name.toHex().constData();
        EXPECT_EQ(PeerNames::isAcceptableFileName(c.name), c.plain);
        // A listing name is the same name with its trailing "\".
        EXPECT_EQ(PeerNames::listingFolderName(c.name + '\\').has_value(), c.plain);
    }
    EXPECT_EQ(PeerNames::listingFolderName("Red bike\\"), QByteArray("Red bike"));
    EXPECT_EQ(PeerNames::listingFolderName("Red bike"), QByteArray("Red bike"));
    EXPECT_FALSE(PeerNames::listingFolderName("\\"));
    // Only one trailing "\" is taken off; the one left over makes the name unacceptable.
    EXPECT_FALSE(PeerNames::listingFolderName("Red bike\\\\"));
    EXPECT_FALSE(PeerNames::listingFolderName("..\\"));
}

TEST(PeerText, PeerTextsBecomeOneLine)
{
    using PeerText::OneLine;
    // Each control character becomes one space, so "\r\n" gives two and the length stays the same.
    EXPECT_EQ(OneLine(QByteArray("a\r\nb\0c", 6)), QByteArray("a  b c"));
    EXPECT_EQ(OneLine(QStringLiteral("x\ny")), QStringLiteral("x y"));
    EXPECT_EQ(PeerText::ForBus(QByteArray("caf\xe9\0", 5)), QStringLiteral("caf\u00e9 "));
}

TEST(PeerText, FileListKeepsItsNewestWholeEntriesWithinItsBound)
{
    QByteArray list;
    // Entries are at most 50 bytes with their line end, 5000 of them far more than the bound, so
    // old ones must be dropped.
    for (int i = 0; i < 5000; ++i)
        PeerText::PrependEntry(list, "file" + QByteArray::number(i) + QByteArray(40, 'x'));
    EXPECT_LE(list.size(), PeerText::MaxFileListLength);
    // Dropping whole entries leaves less than one entry's room unused, well within the 100 allowed
    // here.
    EXPECT_GT(list.size(), PeerText::MaxFileListLength - 100);
    EXPECT_TRUE(list.startsWith("file4999x"));
    EXPECT_TRUE(list.endsWith("\r\n"));
    QList<QByteArray> lines = list.split('\n');
    EXPECT_TRUE(lines.takeLast().isEmpty());
    // An entry cut in the middle would lack its start or its "x\r" end. The piece after the last
    // line break is empty and was taken off above.
    for (const QByteArray& line : std::as_const(lines))
        EXPECT_TRUE(line.startsWith("file") && line.endsWith("x\r")) << line.constData();

    // One entry longer than the bound is cut, and still ends its line.
    QString huge;
    PeerText::PrependEntry(huge, QString(PeerText::MaxFileListLength * 2, QLatin1Char('n')));
    // The line end counts towards the bound, so two fewer letters than the bound remain.
    EXPECT_EQ(huge.size(), PeerText::MaxFileListLength);
    EXPECT_TRUE(huge.endsWith(QStringLiteral("n\r\n")));
    // A name with line breaks adds one line only; the oldest entry that no longer fits goes.
    PeerText::PrependEntry(huge, QStringLiteral("evil\r\nfake"));
    EXPECT_EQ(huge, QStringLiteral("evil  fake\r\n"));
}
