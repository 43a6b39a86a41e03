/*
 * Checks the text protocol in both directions: splitting received messages into fields, reading
 * numbers, dates and hit records, and building the messages that go out. In the expected texts W
 * turns each "~" into the separator byte 0xFE, which ends a field rather than standing between
 * two. Several builders also write their cleaned values back into the record they are given, so a
 * test that needs the raw record copies it first or checks the change.
 */
#include "server/protocol.h"

#include "platform/CodePage.h"
#include "ServerTestSupport.h"

using namespace protocol;

TEST(Protocol, TakesMessagesApart)
{
    struct Case
    {
        const char* text;
        int code;
        int count;
    };
    // The code is the first field read as a number: blanks inside it are skipped (" 1 1" is 11),
    // halves round to even (7.5 and 8.5 both give 8) and text without digits gives 0. Without a
    // separator there is no complete field, so the code is -1 and the count 0. 99999 gives -1 too,
    // although its field is counted.
    const Case cases[] = {
        {"8~", 8, 1},       {"8", -1, 0},   {"~x~", 0, 2},      {"9~", 9, 1},
        {" 1 1~x~", 11, 2}, {"7.5~", 8, 1}, {"8.5~", 8, 1},     {"abc~", 0, 1},
        {"99999~", -1, 1},  {"-3~", -3, 1}, {"8~1~0~a~", 8, 4}, {"", -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MessageCode(W(c.text)), c.code);
        EXPECT_EQ(FieldCount(W(c.text)), c.count);
    }
    // FieldEnd takes the field number from 1 and returns the 1-based position of its separator. In
    // "ab~c~~" the separators stand at 3, 5 and 6, so field 3 ends at 6.
    EXPECT_EQ(FieldEnd(W("ab~c~~"), 1), 3);
    EXPECT_EQ(FieldEnd(W("ab~c~~"), 3), 6);
    // Counts and positions must hold beyond 16 bits: 70000 empty fields, then one of 40000 bytes
    // whose separator is at 70000 + 40000 + 1 = 110001.
    const QByteArray many = QByteArray(70000, '\xFE') + QByteArray(40000, 'x') + '\xFE';
    EXPECT_EQ(FieldCount(many), 70001);
    EXPECT_EQ(FieldEnd(many, 70000), 70000);
    EXPECT_EQ(FieldEnd(many, 70001), 110001);
}

// Empty fields at the end are passed over and text after the last separator is ignored, so
// "8~1~tail" gives "1". The result is cut at 255 bytes.
TEST(Protocol, LastFieldIsTheLastNonEmptyTerminatedOne)
{
    EXPECT_EQ(LastField(W("8~1~0~10.0.0.7~")), QByteArray("10.0.0.7"));
    EXPECT_EQ(LastField(W("8~1~0~~")), QByteArray("0"));
    EXPECT_EQ(LastField(W("8~1~tail")), QByteArray("1"));
    EXPECT_EQ(LastField(W("~~")), QByteArray());
    EXPECT_EQ(LastField(W("8~") + QByteArray(300, 'a') + W("~")).size(), 255);
}

TEST(Protocol, LeadingNumberReadsLikeAReceivedPrice)
{
    // Spaces, tabs and line breaks are skipped even between digits, so "\t3\n4" reads as 34.
    // Reading stops at the first character that cannot continue the number: "1,5" gives 1, and an
    // exponent without digits, as in "1E", is dropped.
    const std::pair<const char*, double> cases[] = {
        {"12.5", 12.5}, {" 1 2.5x", 12.5}, {"\t3\n4", 34}, {"abc", 0}, {"", 0},
        {".5", 0.5},    {"1e2", 100},      {"1,5", 1},     {"-2", -2}, {"1E", 1},
    };
    for (const auto& [text, value] : cases)
        EXPECT_DOUBLE_EQ(LeadingNumber(text), value) << text;
}

// Both "|" and the separator go. The argument is changed in place, which is how some builders come
// to alter the record handed to them.
TEST(Protocol, StripSeparatorsReplacesTheArgument)
{
    QString text = QStringLiteral("a|b") + FieldSepChar + QStringLiteral("c");
    EXPECT_EQ(StripSeparators(text), QStringLiteral("abc"));
    EXPECT_EQ(text, QStringLiteral("abc"));
}

TEST(Protocol, FilterReservedCharsBlanksReservedCodes)
{
    // Each reserved character becomes one space instead of being removed, so the length stays the
    // same: both brackets turn blank here.
    EXPECT_EQ(FilterReservedChars(QStringLiteral("car (red)")), QStringLiteral("car  red "));
    EXPECT_EQ(FilterReservedChars(QStringLiteral("Ford-T, 1920s.")),
              QStringLiteral("Ford-T, 1920s."));
    // 96 (`) and 128-165 stay (the euro sign is 128, the yen sign 165); 166 and the
    // separator 254 do not; characters outside the code page are reserved too.
    EXPECT_EQ(FilterReservedChars(QStringLiteral("`\u20AC\u00A5\u00A6\u00FE\u4E00\"&*_")),
              QStringLiteral("`\u20AC\u00A5   \"&* "));
}

TEST(Protocol, DatesAndMonths)
{
    EXPECT_EQ(FormatProtocolDate(QDate(2003, 3, 5)), QByteArray("05MAR2003"));
    EXPECT_EQ(FormatProtocolDate(QDate(1999, 12, 31)), QByteArray("31DEC1999"));
    // A month number outside 1 to 12 falls back to JAN, and an unknown abbreviation to 1.
    // Abbreviations are case-sensitive, so "mar" gives 1.
    EXPECT_EQ(MonthAbbrev(0), QByteArray("JAN"));
    EXPECT_EQ(MonthAbbrev(13), QByteArray("JAN"));
    EXPECT_EQ(MonthAbbrev(9), QByteArray("SEP"));
    EXPECT_EQ(MonthNumber("DEC"), 12);
    EXPECT_EQ(MonthNumber("mar"), 1);
    // Received dates have dashes and a two-digit year, unlike the ones sent: 04 is 2004 and 99 is
    // 1999. A lower-case month makes the whole date invalid here instead of falling back to
    // January.
    EXPECT_EQ(ReadProtocolDate("05-MAR-04"), QDate(2004, 3, 5));
    EXPECT_EQ(ReadProtocolDate("31-DEC-99"), QDate(1999, 12, 31));
    EXPECT_FALSE(ReadProtocolDate("31-FEB-04").isValid());
    EXPECT_FALSE(ReadProtocolDate("05-mar-04").isValid());
    EXPECT_FALSE(ReadProtocolDate("soon").isValid());
}

TEST(Protocol, PricesGoOutInTheCLocale)
{
    // German writes a decimal comma, so a price formatted with the default locale would show up as
    // "10,5".
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(FormatPrice(10.5), QByteArray("10.5"));
    EXPECT_EQ(FormatPrice(99999999), QByteArray("99999999"));
    // The sum is slightly more than 0.3 as a double; the digits beyond the usable precision must
    // not go out.
    EXPECT_EQ(FormatPrice(0.1 + 0.2), QByteArray("0.3"));
    SearchCriteria c;
    c.MinPrice = QStringLiteral("010.50");
    EXPECT_EQ(BuildSearch(c, false)->split('\xFE').value(5), QByteArray("10.5"));
    // The default locale belongs to the whole process, so it is set back for the tests that
    // follow.
    QLocale::setDefault(QLocale::c());
}

TEST(Protocol, BuildsSessionMessages)
{
    const MessageClock clock{QDate(2003, 3, 5), QTime(7, 4, 59)};
    // The answer is raw bytes and may hold a separator or a zero byte. It must go out at its full
    // 62 bytes, neither filtered nor cut at the zero.
    const QByteArray answer = QByteArray(62, 'k').replace(3, 2, "\xFE\x00", 2);
    EXPECT_EQ(BuildHello(answer, "1.2.160"), W("5~") + answer + W("~1.2.160~"));
    EXPECT_EQ(BuildLogin(QStringLiteral("ann"), QStringLiteral("pw1")), W("1~ann~pw1~"));

    UserProfile profile;
    // Every slot gets a text of its own, so the expected messages show which slots are sent.
    // Registering sends slots 0 to 2; updating sends 0 to 14 except 10. The others go out as empty
    // fields that hold their places, which keeps both messages at 25 fields.
    for (int i = 0; i < 20; ++i)
        profile.Slot[i] = QStringLiteral("s%1").arg(i);
    profile.Slot[0] = QStringLiteral("a|n") + FieldSepChar;
    const QByteArray version = ProgramVersion();
    // Registration texts go unfiltered, but never with a separator inside a field.
    EXPECT_EQ(BuildRegister(profile, clock),
              W("2~a|n~s1~s2~~~~~~~~~~~~~~~~~~~05MAR2003~07:04:59~") + version + W("~"));
    // Unlike registration, an update also loses the "|": slot 0 goes out as "an".
    EXPECT_EQ(BuildUpdateUser(profile, clock),
              W("11~an~s1~s2~s3~s4~s5~s6~s7~s8~s9~~s11~s12~s13~s14~~~~~~~05MAR2003~07:04:59~") +
                  version + W("~"));
    EXPECT_EQ(FieldCount(BuildRegister(profile, clock)), 25);
    EXPECT_EQ(FieldCount(BuildUpdateUser(profile, clock)), 25);
    EXPECT_EQ(BuildRemoveListing(QStringLiteral("Old|bike") + FieldSepChar), W("15~Oldbike~"));
    EXPECT_EQ(BuildRemoveAll(), W("14~"));
    EXPECT_EQ(BuildGoodbye(), W("12~"));
}

TEST(Protocol, BuildsSearches)
{
    SearchCriteria c;
    c.Title = QStringLiteral("a|b");
    c.Category1 = QStringLiteral("ALL");
    c.Category2 = QStringLiteral("   ");
    c.Category3 = QStringLiteral("Cars");
    c.MinPrice = QStringLiteral("010.50");
    c.SellerType = QStringLiteral("Private");
    c.Keywords = QStringLiteral("car (red)");
    c.City = QStringLiteral("TORONTO");
    c.State = QStringLiteral("ALL");
    c.Country = QStringLiteral("Canada");
    c.UserName = QStringLiteral("jo|e");
    // Copied before the first build, because a manual search rewrites its record.
    SearchCriteria automated = c;

    EXPECT_EQ(*BuildSearch(c, false),
              W("0~ab~~~Cars~10.5~~~0~~car  red ~TORONTO~~Canada~~joe~~~~~"));
    EXPECT_EQ(c.Title, QStringLiteral("ab")); // stripped in the record itself
    EXPECT_EQ(c.UserName, QStringLiteral("joe"));
    EXPECT_EQ(c.MinPrice, QStringLiteral("10.5")); // read as a number, written back
    // An automated search leaves the title out and keeps the brackets in the keywords, which a
    // manual search blanks. Only the separator goes, giving "car (red)x".
    automated.Keywords = QStringLiteral("car (red)") + QChar(0xFE) + QStringLiteral("x");
    // The saved texts lose their separators too, so none can add a field; the record keeps them.
    EXPECT_EQ(*BuildSearch(automated, true),
              W("0~~~~Cars~10.5~~~0~~car (red)x~TORONTO~~Canada~~joe~~~~~"));
    EXPECT_EQ(automated.UserName, QStringLiteral("jo|e"));

    // Field 8 is the seller type: "Commercial" gives 1, "Private" gave 0 above, and any other text
    // here, even in another case, leaves it empty.
    for (const char* type : {"Commercial", "commercial", ""}) {
        SearchCriteria s;
        s.SellerType = QString::fromLatin1(type);
        EXPECT_EQ(BuildSearch(s, false)->split('\xFE').value(8),
                  QByteArray(qstrcmp(type, "Commercial") == 0 ? "1" : ""));
    }
    // A price that is not a number stops the build, so no message is returned.
    SearchCriteria bad;
    bad.MaxPrice = QStringLiteral("ten");
    EXPECT_FALSE(BuildSearch(bad, false).has_value());
}

// Tabs count as blanks too. A price of blanks is therefore a missing criterion, not a bad number
// that would stop the search.
TEST(Protocol, CriteriaOfBlanksAreLeftOut)
{
    SearchCriteria c;
    c.Title = QStringLiteral("\t ");
    c.Category1 = QStringLiteral(" \t");
    c.MinPrice = QStringLiteral("\t");
    c.UserName = QStringLiteral("\t\t");
    EXPECT_EQ(*BuildSearch(c, false), W("0~~~~~~~~~~~~~~~~~~~~"));
}

TEST(Protocol, BuildsPosts)
{
    OwnListing l;
    l.Title = QStringLiteral("Red|bike");
    l.Description = QStringLiteral("Fast");
    l.Price = 120.25;
    l.Negotiable = true;
    l.Category1 = QStringLiteral("Sports");
    // A category that starts with "*" is repeated at the end of the description, as "Fast |
    // *Bikes".
    l.Category2 = QStringLiteral("*Bikes");
    l.City = QStringLiteral("toronto");
    l.State = QStringLiteral("ON");
    l.Country = QStringLiteral("Canada");
    l.SellerType = QStringLiteral("Private");
    l.Date = QDateTime(QDate(2003, 3, 5), QTime(0, 0));
    l.UserName = QStringLiteral("ann");
    // The unit is cut to five characters, so "each " goes out with its trailing space.
    l.Unit = QStringLiteral("each one");
    EXPECT_EQ(BuildPost(l, QStringLiteral("10.0.0.7"), QStringLiteral("12000")),
              W("3~Redbike~Sports~*Bikes~~120.25~1~0~each ~Fast | *Bikes~TORONTO~ON~Canada~~ann~~"
                "05MAR2003~10.0.0.7~12000~"));
    EXPECT_EQ(l.Title, QStringLiteral("Redbike"));

    // The suffix is added before the cut, so a long description loses it.
    l.Description = QString(300, QLatin1Char('d'));
    l.SellerType = QStringLiteral("Commercial");
    const QList<QByteArray> fields = BuildPost(l, {}, {}).split('\xFE');
    EXPECT_EQ(fields.value(9), QByteArray(200, 'd'));
    EXPECT_EQ(fields.value(7), QByteArray("1"));
    // A post has 19 fields; the twentieth piece is the empty rest after the last separator.
    EXPECT_EQ(fields.size(), 20);

    // A custom category goes out stripped, in its own field and in the suffix alike.
    l.Description = QStringLiteral("Fast");
    l.Category2 = QStringLiteral("*My|Bikes");
    const QList<QByteArray> custom = BuildPost(l, {}, {}).split('\xFE');
    EXPECT_EQ(custom.value(3), QByteArray("*MyBikes"));
    EXPECT_EQ(custom.value(9), QByteArray("Fast | *MyBikes"));

    // The city is upper-cased byte by byte as the code page does it: "ß" and "µ" have no
    // capital there and stay, "ÿ" and "œ" have theirs in 0x80-0x9F.
    l.City = CodePage::toUnicode("m\xFCnchen stra\xDF"
                                 "e \xB5 \xFF\x9C \xE0\xF7\xFD");
    // The literals are broken after \xDF because a hex escape takes in every hex digit that
    // follows, and "e" is one.
    const QList<QByteArray> city = BuildPost(l, {}, {}).split('\xFE');
    EXPECT_EQ(city.value(10), QByteArray("M\xDCNCHEN STRA\xDF"
                                         "E \xB5 \x9F\x8C \xC0\xF7\xDD"));
    // The upper-cased city is written back into the listing as well.
    EXPECT_EQ(CodePage::fromUnicode(l.City), city.value(10));
}

TEST(Protocol, ReadsHitRecords)
{
    // The third category is a single blank, not an empty field, since an empty field would make
    // the record incomplete. The "| *Bikes" suffix added on posting is taken off the description
    // again.
    const Hit hit = ReadHitRecord(W("Red bike~Sports~*Bikes~ ~120.5~1~0~each~Fast | *Bikes~"
                                    "TORONTO~ON~Canada~0~ann~05-MAR-04~10.0.0.7~12001~"));
    EXPECT_TRUE(hit.Complete);
    EXPECT_EQ(hit.Listing.Title, QStringLiteral("Red bike"));
    EXPECT_EQ(hit.Listing.Category2, QStringLiteral("*Bikes"));
    EXPECT_DOUBLE_EQ(hit.Listing.Price, 120.5);
    EXPECT_TRUE(hit.Listing.Negotiable);
    EXPECT_EQ(hit.Listing.SellerType, QStringLiteral("Private"));
    EXPECT_EQ(hit.Listing.Description, QStringLiteral("Fast"));
    EXPECT_EQ(hit.Listing.UserName, QStringLiteral("ann"));
    EXPECT_EQ(hit.Listing.Date.date(), QDate(2004, 3, 5));
    EXPECT_FALSE(hit.Listing.Active);
    EXPECT_EQ(hit.Contact.UserName, QStringLiteral("ann"));
    EXPECT_EQ(hit.Contact.Title, QStringLiteral("Red bike"));
    EXPECT_EQ(hit.Contact.RemoteIP, QStringLiteral("10.0.0.7"));
    EXPECT_EQ(hit.Contact.RemotePort, QStringLiteral("12001"));

    // An unreadable date does not make the record incomplete; it only leaves the listing without a
    // valid date.
    const Hit undated = ReadHitRecord(W("T~a~b~c~1~0~1~u~d~C~S~N~0~bob~someday~1.2.3.4~1~"));
    EXPECT_TRUE(undated.Complete);
    EXPECT_FALSE(undated.Listing.Date.isValid());
    EXPECT_EQ(undated.Listing.SellerType, QStringLiteral("Commercial"));

    // Reading stops at the first empty field: the category before the gap is filled in, and the
    // one after it stays empty although the record holds "c".
    const Hit gap = ReadHitRecord(W("T~a~~c~1~0~1~u~d~C~S~N~0~bob~05-MAR-04~1.2.3.4~1~"));
    EXPECT_FALSE(gap.Complete);
    EXPECT_EQ(gap.Listing.Category1, QStringLiteral("a"));
    EXPECT_TRUE(gap.Listing.Category3.isEmpty());
}
