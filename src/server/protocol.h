#pragma once

// Module `protocol`: the text protocol spoken with the marketplace server. A message is a
// run of fields, each one followed by the separator byte 0xFE (so n fields hold exactly n
// separators). There is no length prefix and no escape; user text has its separators
// stripped before it goes out. Wire text is bytes in the Windows-1252 code page.

#include "server/OwnListing.h"
#include "server/SearchCriteria.h"

#include <array>
#include <cstdint>
#include <optional>
#include <QByteArray>
#include <QDate>
#include <QString>
#include <QTime>

namespace protocol {

// The separator: byte 0xFE, and the same character as the code page maps it.
constexpr char FieldSep = '\xFE';
inline const QChar FieldSepChar = QChar(0xFE);

// Client to server.
enum ClientCode : int16_t
{
    MsgSearch = 0,
    MsgLogin = 1,
    MsgRegister = 2,
    MsgPost = 3,
    MsgHello = 5,
    MsgUpdateUser = 11,
    MsgGoodbye = 12,
    MsgRemoveAll = 14,
    MsgRemoveListing = 15,
};

// Server to client.
enum ReplyCode : int16_t
{
    ReplyClose = 7,
    ReplyOk = 8,
    ReplyFail = 9,
    ReplyNameTaken = 11,
};

// The length of the login challenge and of its answer.
constexpr int ChallengeLength = 62;
// Fields of one search hit record.
constexpr int HitFieldCount = 17;

// The user's profile as the update message carries it. Slots: 0 user name, 1 password,
// 2 e-mail, 3 first name, 4 last name, 5 address, 7 city, 8 zip, 9 state, 11 country,
// 12 company, 13 telephone, 14 fax; 6, 10 and 15-19 are not used.
struct UserProfile
{
    std::array<QString, 20> Slot;
};

// --- Taking messages apart ---------------------------------------------------------------

// The number before the first separator (read as a received price, rounded half to even);
// 0 when that part is empty; -1 when there is no separator or the number is out of range.
int16_t MessageCode(const QByteArray& text);
// The number of separators in the text. Counts and positions are as wide as the buffer:
// a hit record may be far longer than 32,767 bytes.
qsizetype FieldCount(const QByteArray& text);
// The 1-based position of the n-th separator; 0 when there are fewer.
qsizetype FieldEnd(const QByteArray& text, qsizetype n);
// The last non-empty field followed by a separator, cut to 255 bytes; empty when none.
QByteArray LastField(const QByteArray& text);

// A number at the start of a received field: blanks, tabs and line feeds are skipped, a
// point is the decimal mark, reading stops at the first character that cannot continue the
// number; 0 when there is none.
double LeadingNumber(const QByteArray& text);
// Rounds to the nearest whole number, halves to the even one.
double RoundHalfEven(double value);

// --- Text helpers ------------------------------------------------------------------------

// Removes every separator and every "|"; the argument is replaced by the result.
QString StripSeparators(QString& text);
// Every character outside digits, A-Z, codes 96-122, 128-165, '"', '&', '*', ',', '-' and
// '.' becomes a blank (the blank itself included); the argument is left unchanged.
QString FilterReservedChars(const QString& text);
// Two-digit day, upper-case English month, four-digit year: 05MAR2003.
QByteArray FormatProtocolDate(const QDate& date);
// 2 "FEB" ... 12 "DEC"; every other number, 1 included, "JAN".
QByteArray MonthAbbrev(int month);
// "JAN" to "DEC" (exact, upper case) give 1 to 12; any other text 1.
int MonthNumber(const QByteArray& text);
// A price as it goes on the wire: shortest decimal form, always with a "." decimal mark.
QByteArray FormatPrice(double price);
// Hours, minutes and seconds, two digits each, joined by ":".
QByteArray FormatUtcTime(const QTime& time);
// The program's version: major, minor and revision joined by ".".
QByteArray ProgramVersion();

// --- Building messages -------------------------------------------------------------------

// The clock a message is stamped with (local date, UTC time).
struct MessageClock
{
    QDate LocalDate;
    QTime UtcTime;
    static MessageClock now();
};

QByteArray BuildHello(const QByteArray& answer, const QByteArray& version = ProgramVersion());
QByteArray BuildLogin(const QString& userName, const QString& password);
// Slots 0-2 (user name, password, e-mail) go unfiltered.
QByteArray BuildRegister(const UserProfile& profile, const MessageClock& clock);
// Every slot passes StripSeparators.
QByteArray BuildUpdateUser(UserProfile profile, const MessageClock& clock);
// The search message. Interactive: title, categories, city, state, country and user name
// are stripped in the record itself, the keywords filtered. Automated: no filter, no title.
// Prices that are not blank are written back into the record as the text that is sent.
// nullopt when a price text does not read as a number.
std::optional<QByteArray> BuildSearch(SearchCriteria& criteria, bool automated);
// The post message from a copy of a listing; the stripped fields stay stripped in it.
QByteArray BuildPost(OwnListing& listing, const QString& ownAddress, const QString& listenPortText);
QByteArray BuildRemoveListing(QString title);
QByteArray BuildRemoveAll();
QByteArray BuildGoodbye();

// --- Reading replies ---------------------------------------------------------------------

// One hit of a search reply: the listing in the own-listing layout and where to reach it.
struct Hit
{
    OwnListing Listing;
    ResultContact Contact;
    bool Complete = false; // all 17 fields were non-empty
};

// Reads the 17 fields of a hit record; stops at the first empty field.
Hit ReadHitRecord(const QByteArray& record);
// A received protocol date (05-MAR-04); invalid when the text does not read as a date.
QDate ReadProtocolDate(const QByteArray& text);

} // namespace protocol
