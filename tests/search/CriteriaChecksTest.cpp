/*
 * Checks the rules for what a user may enter as search criteria, as plain functions without a
 * form: text goes in, and the text to keep or a refusal comes out.
 */
#include "search/CriteriaChecks.h"

#include <gtest/gtest.h>

using namespace CriteriaChecks;

TEST(CriteriaChecks, PriceBoxesAcceptNumbersFromZeroToTheLimitInTheCLocale)
{
    struct Case
    {
        const char* typed;
        // An empty text is a valid result, meaning no price, and has to stay distinct from a
        // refusal.
        std::optional<QString> kept; // nullopt: refused
    };
    // The limit itself passes, and a cent above it does not.
    const Case cases[] = {
        {"", QString()},
        {"5", PriceFormat(5)},
        {"12.5", PriceFormat(12.5)},
        {".5", PriceFormat(0.5)},
        {"0", PriceFormat(0)},
        {"99999999", PriceFormat(99999999)},
        {"100000000", std::nullopt},
        {"99999999.01", std::nullopt},
        {"-5", std::nullopt},
        {"abc", std::nullopt},
        {"1,5", std::nullopt},   // no decimal comma, whatever the desktop's locale
        {"1,000", std::nullopt}, // nor grouping
        {"1.2.3", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(CheckPrice(QString::fromLatin1(c.typed)), c.kept);
    }
}

// A kept price is checked again whenever the box is left, so formatting must not change it a
// second time.
TEST(CriteriaChecks, ThePriceFormatReadsBackAndHasNoGrouping)
{
    const QString text = PriceFormat(1234567.5);
    EXPECT_FALSE(text.contains(QLatin1Char(',')));
    EXPECT_EQ(CheckPrice(text), text);
    EXPECT_TRUE(text.startsWith(QLatin1String("1234567")));
}

TEST(CriteriaChecks, PriceBoxesTakeOnlyDigitsThePointAndControlKeys)
{
    // Control characters pass so that Backspace and pasting with Ctrl+V keep working.
    for (QChar c : QStringLiteral("0123456789.\b\x16"))
        EXPECT_TRUE(IsPriceKey(c)) << int(c.unicode());
    // The letter e is refused too, though it could belong to a number such as 1e5.
    for (QChar c : QStringLiteral("-,a e$"))
        EXPECT_FALSE(IsPriceKey(c)) << int(c.unicode());
}

TEST(CriteriaChecks, UserNamesAreLoweredOrMadeSafe)
{
    // Letters alone are lowered. The names with a space keep their capitals and get an underscore
    // for it, as John_Doe shows; a slash is replaced likewise, so "../x" becomes one harmless name
    // instead of a path.
    const std::pair<const char*, const char*> cases[] = {
        {"JohnDoe", "johndoe"},
        {"John Doe", "John_Doe"},
        {"john.doe", "john.doe"},
        {"ann-b_2", "ann-b_2"},
        {" padded ", "_padded_"},
        {"../x", ".._x"},
        {"", ""},
    };
    for (const auto& [typed, kept] : cases)
        EXPECT_EQ(CheckUserName(QString::fromLatin1(typed)), QString::fromLatin1(kept)) << typed;
}

TEST(CriteriaChecks, QuotesAndSellerTypes)
{
    EXPECT_EQ(StripQuotes(QStringLiteral("a \"red\" \"\"bike")), QStringLiteral("a red bike"));
    // The second flag set gives an empty type; without it, the first flag decides between the two.
    EXPECT_EQ(SellerTypeOf(false, true), QString());
    EXPECT_EQ(SellerTypeOf(true, false), QStringLiteral("Commercial"));
    EXPECT_EQ(SellerTypeOf(false, false), QStringLiteral("Private"));
}
