/*
 * Builds the messages for the marketplace server and takes the received ones apart, converting
 * between QString and code page bytes at this border. The Build functions pass their fields
 * through MessageWriter, which ends each one with the separator, and the reading side finds fields
 * by searching for the same byte. Nothing is kept between calls, but BuildSearch and BuildPost
 * write cleaned texts back into the record they are given. Numbers are read leniently through
 * LeadingNumber, which gives 0 for text it cannot use, while dates must match their pattern
 * exactly.
 */
#include "server/protocol.h"

#include "foundation/TextUtils.h"
#include "platform/CodePage.h"

#include <cmath>
#include <limits>
#include <QDateTime>
#include <QLocale>

#ifndef BAZVIN_VERSION
// Used only when the build defines no version of its own; the text goes out in the register and
// profile messages and, by default, in the hello.
#define BAZVIN_VERSION "0.1.0"
#endif

namespace protocol {

namespace {

QByteArray wire(const QString& text)
{
    return CodePage::fromUnicode(text);
}

QString text(const QByteArray& bytes)
{
    return CodePage::toUnicode(bytes);
}

// Joins fields, each one followed by the separator.
class MessageWriter
{
public:
    // The code is an ordinary first field with its own separator, so BuildGoodbye sends "12" and
    // one 0xFE.
    explicit MessageWriter(int code) { bytes(QByteArray::number(code)); }
    // Takes the bytes as they are, without looking for a separator in them: the caller must pass
    // bytes free of 0xFE. Text from the user goes through field() instead.
    MessageWriter& bytes(const QByteArray& field)
    {
        m_message += field;
        m_message += FieldSep;
        return *this;
    }
    // A field can never hold the separator: it would split the field and shift every field
    // after it. Texts sent "unfiltered" keep everything else.
    MessageWriter& field(const QString& value)
    {
        // The separator is removed after the conversion, so the check covers the very bytes that
        // are sent. The local name hides the method, hence this->bytes below.
        QByteArray bytes = wire(value);
        bytes.replace(FieldSep, QByteArray());
        return this->bytes(bytes);
    }
    // An empty field is nothing but its separator; leaving one out would move every later field
    // one place forward.
    MessageWriter& empty(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            m_message += FieldSep;
        return *this;
    }
    QByteArray message() const { return m_message; }

private:
    QByteArray m_message;
};

// Only the exact upper-case "ALL" matches; "All" is an ordinary value.
bool isAllOrBlank(const QString& value)
{
    return value == QLatin1String("ALL") || TextUtils::IsBlank(value);
}

// A price text of the user's criteria read as a number; nullopt when it is not one.
std::optional<double> readPriceText(const QString& value)
{
    bool ok = false;
    const double number = QLocale::c().toDouble(value.trimmed(), &ok);
    // The finite check keeps infinities and NaN from going out as a price.
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

// The dates of the wire have no century of their own: 00-29 are this century, 30-99 the last.
int fullYear(int twoDigits)
{
    // Expects 0 to 99: 4 gives 2004, 29 gives 2029 and 30 gives 1930.
    return twoDigits < 30 ? 2000 + twoDigits : 1900 + twoDigits;
}

// Compares codes directly, because std::isdigit is undefined for the negative values that bytes
// above 127 may have as char.
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

// --- Taking messages apart ---------------------------------------------------------------

double RoundHalfEven(double value)
{
    // nearbyint rounds in the current mode, which is to nearest with ties to even.
    return std::nearbyint(value);
}

// Copies the characters that can belong to a number (sign, digits, point, exponent) into a buffer
// and converts that. "1 250.50 EUR" becomes "1250.50EUR" without its blanks; the E has no digits
// after it, so the result is 1250.5.
double LeadingNumber(const QByteArray& field)
{
    QByteArray s;
    s.reserve(field.size());
    // Blanks go from the whole field, not just its start, so "1 250" reads as 1250.
    for (char c : field)
        if (c != ' ' && c != '\t' && c != '\n')
            s += c;

    qsizetype i = 0;
    QByteArray number;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        number += s[i++];
    // Set by a digit on either side of the point: ".5" is a number, while "-" or "." alone gives
    // 0.
    bool digits = false;
    while (i < s.size() && isDigit(s[i])) {
        number += s[i++];
        digits = true;
    }
    if (i < s.size() && s[i] == '.') {
        number += s[i++];
        while (i < s.size() && isDigit(s[i])) {
            number += s[i++];
            digits = true;
        }
    }
    if (!digits)
        return 0.0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        // The exponent is collected apart and joined only once it has a digit; otherwise "5e"
        // would spoil the conversion of the 5 before it.
        qsizetype j = i + 1;
        QByteArray exponent = "e";
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            exponent += s[j++];
        if (j < s.size() && isDigit(s[j])) {
            while (j < s.size() && isDigit(s[j]))
                exponent += s[j++];
            number += exponent;
        }
    }
    bool ok = false;
    const double value = number.toDouble(&ok);
    // A number too large for a double, such as "1e999", ends as 0.
    return ok && std::isfinite(value) ? value : 0.0;
}

int16_t MessageCode(const QByteArray& message)
{
    const qsizetype end = message.indexOf(FieldSep);
    if (end < 0)
        return -1;
    const double code = RoundHalfEven(LeadingNumber(message.left(end)));
    // The range is tested before the cast, since converting a double that does not fit into
    // int16_t is undefined.
    if (code < std::numeric_limits<int16_t>::min() || code > std::numeric_limits<int16_t>::max())
        return -1;
    return static_cast<int16_t>(code);
}

qsizetype FieldCount(const QByteArray& message)
{
    return message.count(FieldSep);
}

qsizetype FieldEnd(const QByteArray& message, qsizetype n)
{
    // Starting at -1 makes the first search begin at offset 0. The 1-based result is also the
    // 0-based offset of the next field: in "8", 0xFE, "OK", 0xFE the first separator gives 2,
    // where "OK" starts. For n = 0 it is 0.
    qsizetype position = -1;
    for (qsizetype i = 0; i < n; ++i) {
        position = message.indexOf(FieldSep, position + 1);
        if (position < 0)
            return 0;
    }
    return position + 1;
}

QByteArray LastField(const QByteArray& message)
{
    QByteArray last;
    qsizetype start = 0;
    for (qsizetype end = message.indexOf(FieldSep); end >= 0;
         start = end + 1, end = message.indexOf(FieldSep, start)) {
        // Empty fields leave the earlier find in place, and text after the last separator is not
        // looked at. A message with no other filled field gives its code.
        if (end > start)
            last = message.mid(start, end - start);
    }
    return last.left(255);
}

// --- Text helpers ------------------------------------------------------------------------

QString StripSeparators(QString& value)
{
    // Changes the argument and returns a copy of it, so callers who must keep their text pass a
    // copy. The "|" goes too because BuildPost uses " | " to mark the categories added to a
    // description, and ReadHitRecord cuts there.
    value.remove(FieldSepChar);
    value.remove(QLatin1Char('|'));
    return value;
}

QString FilterReservedChars(const QString& value)
{
    QString result = value;
    for (QChar& c : result) {
        // The cast to unsigned char lets codes above 127 compare as 128 to 255 instead of as
        // negative numbers.
        const auto code = static_cast<unsigned char>(CodePage::fromUnicode(c));
        const bool kept = (code >= 48 && code <= 57) || (code >= 65 && code <= 90) ||
                          (code >= 96 && code <= 122) || (code >= 128 && code <= 165) ||
                          code == 34 || code == 38 || code == 42 || code == 44 || code == 45 ||
                          code == 46;
        if (!kept) // a character outside the code page arrives as "?", reserved as well
            c = QLatin1Char(' ');
    }
    return result;
}

QByteArray MonthAbbrev(int month)
{
    static const char* const names[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                        "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    // Corrected before the table is indexed, so that 0 or 13 cannot read outside its twelve
    // entries.
    if (month < 1 || month > 12)
        month = 1;
    return names[month - 1];
}

// The result 1 does not tell "JAN" from an unknown text; a caller that needs the difference checks
// the name first, as ReadProtocolDate does.
int MonthNumber(const QByteArray& abbreviation)
{
    for (int month = 1; month <= 12; ++month)
        if (abbreviation == MonthAbbrev(month))
            return month;
    return 1;
}

QByteArray FormatProtocolDate(const QDate& date)
{
    // A date that was never set is the zero date of the old data files.
    const QDate d = date.isValid() ? date : QDate(1899, 12, 30);
    // The zero date goes out as 30DEC1899.
    return QByteArray::number(d.day()).rightJustified(2, '0') + MonthAbbrev(d.month()) +
           QByteArray::number(d.year()).rightJustified(4, '0');
}

// Fifteen significant digits drop trailing zeros and binary rounding noise: 1250.50 gives "1250.5"
// and 0.1 + 0.2 gives "0.3". From 1e15 on the form changes to "1e+15", which LeadingNumber can
// read back.
QByteArray FormatPrice(double price)
{
    // Always the C locale: a "," decimal mark would change the price on the server.
    return QByteArray::number(price, 'g', 15);
}

QByteArray FormatUtcTime(const QTime& time)
{
    return time.toString(QStringLiteral("HH:mm:ss")).toLatin1();
}

QByteArray ProgramVersion()
{
    return QByteArrayLiteral(BAZVIN_VERSION);
}

// The date and the time are not one moment: at 01:30 on 5 March in a zone two hours ahead of UTC
// the stamp holds 5 March and 23:30.
MessageClock MessageClock::now()
{
    return {QDate::currentDate(), QDateTime::currentDateTimeUtc().time()};
}

// --- Building messages -------------------------------------------------------------------

QByteArray BuildHello(const QByteArray& answer, const QByteArray& version)
{
    return MessageWriter(MsgHello).bytes(answer).bytes(version).message();
}

// Only the separator byte is taken out of the name and password; a "|" is sent.
QByteArray BuildLogin(const QString& userName, const QString& password)
{
    return MessageWriter(MsgLogin).field(userName).field(password).message();
}

// The 18 empty fields fill the places that BuildUpdateUser uses for slots 3 to 14 and its own
// empty fields. Both messages have 25 fields, with date, time and version as the last three.
QByteArray BuildRegister(const UserProfile& profile, const MessageClock& clock)
{
    return MessageWriter(MsgRegister)
        .field(profile.Slot[0])
        .field(profile.Slot[1])
        .field(profile.Slot[2])
        .empty(18)
        .bytes(FormatProtocolDate(clock.LocalDate))
        .bytes(FormatUtcTime(clock.UtcTime))
        .bytes(ProgramVersion())
        .message();
}

// The profile is taken by value because StripSeparators changes what it is given; the caller's
// profile keeps its texts.
QByteArray BuildUpdateUser(UserProfile profile, const MessageClock& clock)
{
    MessageWriter writer(MsgUpdateUser);
    for (int slot = 0; slot <= 9; ++slot)
        writer.field(StripSeparators(profile.Slot[slot]));
    // Holds the place of slot 10, whose content is not sent. Slot 6 goes out with the loop above,
    // whatever it holds.
    writer.empty();
    for (int slot = 11; slot <= 14; ++slot)
        writer.field(StripSeparators(profile.Slot[slot]));
    return writer.empty(6)
        .bytes(FormatProtocolDate(clock.LocalDate))
        .bytes(FormatUtcTime(clock.UtcTime))
        .bytes(ProgramVersion())
        .message();
}

// The record is changed step by step, so a nullopt does not leave it untouched: with MinPrice
// "10.0" and MaxPrice "abc", title and categories are already stripped in an interactive search
// and MinPrice already reads "10".
std::optional<QByteArray> BuildSearch(SearchCriteria& c, bool automated)
{
    // Interactive texts are stripped in the record itself, automated ones (the saved
    // searches' texts) in a copy: no text may carry a separator onto the wire.
    auto field = [automated](QString& value) -> QString {
        if (!automated)
            return StripSeparators(value);
        QString copy = value;
        return StripSeparators(copy);
    };
    auto unlessAllOrBlank = [&](QString& value) {
        // The test runs on the stripped text, and both "ALL" and a blank go out as an empty field.
        const QString sent = field(value);
        return isAllOrBlank(sent) ? QString() : sent;
    };
    // A price is read as a number and written back into the record as the text it is sent as.
    auto price = [](QString& value) -> std::optional<QByteArray> {
        // A blank price is valid and gives an empty field; nullopt is kept for text that is no
        // number. " 1250.50 " is sent and stored as "1250.5", in automated searches too.
        if (TextUtils::IsBlank(value))
            return QByteArray();
        const auto number = readPriceText(value);
        if (!number)
            return std::nullopt;
        const QByteArray sent = FormatPrice(*number);
        value = QString::fromLatin1(sent);
        return sent;
    };

    QString title;
    if (!automated) {
        title = StripSeparators(c.Title);
        if (TextUtils::IsBlank(title))
            title.clear();
    }
    const QString category1 = unlessAllOrBlank(c.Category1);
    const QString category2 = unlessAllOrBlank(c.Category2);
    const QString category3 = unlessAllOrBlank(c.Category3);
    const auto minPrice = price(c.MinPrice);
    const auto maxPrice = price(c.MaxPrice);
    // Both prices have been converted by now, so MaxPrice is rewritten even when MinPrice fails.
    if (!minPrice || !maxPrice)
        return std::nullopt;
    // Stays empty for any other text, so the message then names no seller type.
    QString sellerType;
    if (c.SellerType == QLatin1String("Commercial"))
        sellerType = QStringLiteral("1");
    else if (c.SellerType == QLatin1String("Private"))
        sellerType = QStringLiteral("0");
    QString keywords;
    // Filtering turns a separator or "|" into a blank, stripping closes the gap: "red|blue" is
    // sent as "red blue" interactively and as "redblue" when automated. The record keeps its
    // keywords either way.
    if (!TextUtils::IsBlank(c.Keywords)) {
        if (automated) {
            keywords = c.Keywords;
            StripSeparators(keywords);
        } else {
            keywords = FilterReservedChars(c.Keywords);
        }
    }
    const QString city = unlessAllOrBlank(c.City);
    const QString state = unlessAllOrBlank(c.State);
    const QString country = unlessAllOrBlank(c.Country);
    QString userName = field(c.UserName);
    if (TextUtils::IsBlank(userName))
        userName.clear();

    return MessageWriter(MsgSearch)
        .field(title)
        .field(category1)
        .field(category2)
        .field(category3)
        .bytes(*minPrice)
        .bytes(*maxPrice)
        .empty()
        .field(sellerType)
        .empty()
        .field(keywords)
        .field(city)
        .field(state)
        .field(country)
        .empty()
        .field(userName)
        .empty(4)
        .message();
}

QByteArray BuildPost(OwnListing& l, const QString& ownAddress, const QString& listenPortText)
{
    // The fields go out in wire order: the categories are stripped before the description
    // takes up the custom ones, so a "|" of a custom category cannot mimic the suffix mark.
    const QString title = StripSeparators(l.Title);
    const QString category1 = StripSeparators(l.Category1);
    const QString category2 = StripSeparators(l.Category2);
    const QString category3 = StripSeparators(l.Category3);
    QString description = StripSeparators(l.Description);
    // A category starting with "*" is a custom one and is repeated in the description: "Oak desk"
    // with "*Antiques" becomes "Oak desk | *Antiques".
    for (const QString* category : {&l.Category1, &l.Category2, &l.Category3})
        if (category->startsWith(QLatin1Char('*')))
            description += QStringLiteral(" | ") + *category;
    // Cut after the categories are added, so the limit covers them as well and a long description
    // pushes them out first.
    description = description.left(200);
    // Upper case as the code page has it: one byte stays one byte on the wire.
    l.City = CodePage::toUpper(l.City);

    // The seller type is filled in every post: any text but "Commercial" goes out as "0", whereas
    // BuildSearch leaves its field empty for an unknown text.
    return MessageWriter(MsgPost)
        .field(title)
        .field(category1)
        .field(category2)
        .field(category3)
        .bytes(FormatPrice(l.Price))
        .field(l.Negotiable ? QStringLiteral("1") : QStringLiteral("0"))
        .field(l.SellerType == QLatin1String("Commercial") ? QStringLiteral("1")
                                                           : QStringLiteral("0"))
        .field(l.Unit.left(5))
        .field(description)
        .field(StripSeparators(l.City))
        .field(StripSeparators(l.State))
        .field(StripSeparators(l.Country))
        .empty()
        .field(StripSeparators(l.UserName))
        .empty()
        .bytes(FormatProtocolDate(l.Date.date()))
        .field(ownAddress)
        .field(listenPortText)
        .message();
}

// Strips the title as BuildPost does, so the same title goes out as the same text in both
// messages; the copy protects the caller's.
QByteArray BuildRemoveListing(QString title)
{
    return MessageWriter(MsgRemoveListing).field(StripSeparators(title)).message();
}

QByteArray BuildRemoveAll()
{
    return MessageWriter(MsgRemoveAll).message();
}

QByteArray BuildGoodbye()
{
    return MessageWriter(MsgGoodbye).message();
}

// --- Reading replies ---------------------------------------------------------------------

QDate ReadProtocolDate(const QByteArray& field)
{
    // The length is checked first because the tests after it index up to position 8. Received
    // dates have hyphens and a two-digit year, unlike those FormatProtocolDate writes.
    if (field.size() < 9 || !isDigit(field[0]) || !isDigit(field[1]) || field[2] != '-' ||
        field[6] != '-' || !isDigit(field[7]) || !isDigit(field[8]))
        return {};
    const QByteArray month = field.mid(3, 3);
    // Needed because MonthNumber turns an unknown name into January.
    bool known = false;
    for (int m = 1; m <= 12; ++m)
        known = known || month == MonthAbbrev(m);
    // Only a blank may follow the nine characters: "05-MAR-04 00:00" is read, while "05-MAR-2004"
    // is refused instead of being taken for 2020.
    if (!known || (field.size() > 9 && field[9] != ' '))
        return {};
    const int day = field.left(2).toInt();
    const int year = fullYear(field.mid(7, 2).toInt());
    return QDate(year, MonthNumber(month), day); // invalid for a day the month lacks
}

// Walks the record field by field and assigns by position. Whatever was read before an early stop
// stays in the result, with Complete still false.
Hit ReadHitRecord(const QByteArray& record)
{
    Hit hit;
    OwnListing& l = hit.Listing;
    ResultContact& c = hit.Contact;
    qsizetype start = 0;
    for (int index = 0; index < HitFieldCount; ++index) {
        const qsizetype end = record.indexOf(FieldSep, start);
        // The last field may lack its separator; the rest of the record is then the field.
        const QByteArray field = end < 0 ? record.mid(start) : record.mid(start, end - start);
        if (field.isEmpty())
            return hit;
        switch (index) {
        case 0:
            // Title and user name go into both halves of the hit, so the contact can be used
            // without the listing.
            l.Title = c.Title = text(field);
            break;
        case 1:
            l.Category1 = text(field);
            break;
        case 2:
            l.Category2 = text(field);
            break;
        case 3:
            l.Category3 = text(field);
            break;
        case 4:
            l.Price = LeadingNumber(field);
            break;
        case 5:
            l.Negotiable = LeadingNumber(field) == 1.0;
            break;
        case 6:
            l.SellerType = LeadingNumber(field) == 1.0 ? QStringLiteral("Commercial")
                                                       : QStringLiteral("Private");
            break;
        case 7:
            l.Unit = text(field);
            break;
        case 8: {
            // Drops the custom categories that BuildPost adds: "Oak desk | *Antiques" gives "Oak
            // desk".
            const qsizetype suffix = field.indexOf(" | ");
            l.Description = text(suffix < 0 ? field : field.left(suffix));
            break;
        }
        case 9:
            l.City = text(field);
            break;
        case 10:
            l.State = text(field);
            break;
        case 11:
            l.Country = text(field);
            break;
        // The content is not kept, but the field must still be filled, or reading has stopped
        // above.
        case 12:
            break;
        case 13:
            l.UserName = c.UserName = text(field);
            break;
        case 14:
            // An unreadable date leaves the listing's date as it was and does not end the reading.
            if (const QDate date = ReadProtocolDate(field); date.isValid())
                l.Date = QDateTime(date, QTime(0, 0));
            break;
        case 15:
            c.RemoteIP = text(field);
            break;
        case 16:
            c.RemotePort = text(field);
            // Reached only when the 16 fields before were filled too, as an empty one returns
            // earlier.
            hit.Complete = true;
            break;
        }
        if (end < 0)
            return hit;
        start = end + 1;
    }
    return hit;
}

} // namespace protocol
