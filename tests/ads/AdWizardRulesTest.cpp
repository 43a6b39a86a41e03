// The ad wizard's input rules: title and short-description filters, the price, the payment
// button, web picture addresses and the preview's scaled size.

#include "ads/AdWizardRules.h"

#include "foundation/Literals.h"
#include "foundation/TextUtils.h"

#include <gtest/gtest.h>

using namespace AdWizardRules;

TEST(AdWizardRules, TitleFilterReplacesReservedCharactersAndTrims)
{
    struct Case
    {
        QString typed;
        QString result;
        // Tells whether the user is to see the message, not whether the text changed: "v1.5" comes
        // back unaltered and still sets it.
        bool replaced;
    };
    // Each reserved character becomes one underscore, so the length stays the same. The accented
    // letter is a single QChar once decoded and gives one "_", not one for each of its UTF-8
    // bytes.
    const Case cases[] = {
        {"Touring-Bike_2", "Touring-Bike_2", false},
        {"Touring Bike", "Touring_Bike", true},
        {"a/b", "a_b", true},
        {"a\\b", "a_b", true},
        {QStringLiteral("a") + QChar(1) + "b", "a_b", true},
        {"v1.5", "v1.5", true}, // the message is shown, the "." stays
        {"..", "..", true},
        {QString::fromUtf8("Caf\u00e9"), "Caf_", true},
    };
    for (const Case& c : cases) {
        const FilteredTitle f = FilterTitle(c.typed);
        EXPECT_EQ(f.text, c.result) << c.typed.toStdString();
        EXPECT_EQ(f.replaced, c.replaced) << c.typed.toStdString();
    }
}

// A dot is refused at the start but accepted inside or at the end: ".x" fails while "v1.5" and
// "x." pass. Names made of dots alone fall under the same refusal.
TEST(AdWizardRules, UsableTitlesCanNameAFolderThatIsKept)
{
    // A QString carries its own length, so the null character sits inside a three-character title
    // and does not end it.
    const QString control = QStringLiteral("a") + QChar(0) + "b";
    for (const QString& bad : {QString(), QStringLiteral(" "), QStringLiteral("."),
                               QStringLiteral(".."), QStringLiteral("..."), QStringLiteral(".x"),
                               QStringLiteral("a/b"), QStringLiteral("a\\b"), control})
        EXPECT_FALSE(IsUsableTitle(bad)) << bad.toStdString();
    for (const QString& good : {QStringLiteral("Bike"), QStringLiteral("v1.5"),
                                QStringLiteral("x."), QStringLiteral("a_b")})
        EXPECT_TRUE(IsUsableTitle(good)) << good.toStdString();
}

// The two treatments exclude each other. Text with double quotes has them replaced and keeps its
// outer blanks; only text without them is trimmed.
TEST(AdWizardRules, ShortDescriptionQuotesBecomeApostrophesElseTrimmed)
{
    EXPECT_EQ(FilterShortDescription(" 21 \"gears\" "), " 21 'gears' ");
    EXPECT_EQ(FilterShortDescription("  steel frame  "), "steel frame");
}

// The highest valid price is 99999999, and one more is refused. Outer blanks are tolerated, but a
// thousands comma is not. "inf", "nan" and "1e400", which is beyond the range of a double, must
// not pass as numbers.
TEST(AdWizardRules, PriceAcceptsEmptyOrZeroToNinetyNineMillion)
{
    EXPECT_EQ(CheckPrice(""), PriceState::Empty);
    for (const char* good : {"0", "12", "12.5", "99999999", " 7 "})
        EXPECT_EQ(CheckPrice(good), PriceState::Valid) << good;
    for (const char* bad : {"-1", "100000000", "abc", "1,000", "inf", "nan", "1e400", "."})
        EXPECT_EQ(CheckPrice(bad), PriceState::Invalid) << bad;
    // Prices are written with two decimals, while an empty price stays empty and does not turn
    // into "0.00".
    EXPECT_EQ(FormatPriceText("1234.5"), "1234.50");
    EXPECT_EQ(FormatPriceText(""), "");
    EXPECT_EQ(PriceValue("12.25"), 12.25);
    EXPECT_EQ(PriceValue("junk"), 0.0);
    EXPECT_TRUE(IsPriceKey('7'));
    EXPECT_TRUE(IsPriceKey('.'));
    // Character 8 is Backspace; the key filter has to let it through or the price could not be
    // corrected.
    EXPECT_TRUE(IsPriceKey(QChar(8)));
    EXPECT_FALSE(IsPriceKey('-'));
    EXPECT_FALSE(IsPriceKey('e'));
}

TEST(AdWizardRules, CurrencyListAndStoredIndexes)
{
    ASSERT_EQ(CurrencyList().size(), 5);
    EXPECT_EQ(CurrencyList()[1], "CAD (Canadian Dollar)");
    // -1 means that nothing is chosen and is kept. Other indexes outside 0 to 4 fall back to 1,
    // the Canadian dollar.
    EXPECT_EQ(UsableCurrencyIndex(-1), -1);
    EXPECT_EQ(UsableCurrencyIndex(4), 4);
    EXPECT_EQ(UsableCurrencyIndex(5), 1);
    EXPECT_EQ(UsableCurrencyIndex(-7), 1);
}

// The whole text is compared, so field order, CRLF line ends and the blanks around ">" all count.
// The payee is trimmed, the currency is cut to its code, and quotes, "&" and angle brackets in the
// item name are escaped.
TEST(AdWizardRules, PaymentButtonIsByteExactWithEscapedValues)
{
    PaymentFields f;
    f.Payee = QStringLiteral(" ann@example.org ");
    f.ItemName = QStringLiteral("21\" \"wheels\" & <more>");
    f.ItemNumber = QStringLiteral("Bike");
    f.PriceText = QStringLiteral("1234.50");
    f.CurrencyText = QStringLiteral("CAD (Canadian Dollar)");
    const QString address = TextUtils::PlainText(Literals::PaymentFormAddress);
    const QString picture = TextUtils::PlainText(Literals::PaymentButtonPicture);
    const QString expected =
        "<form action=\"" + address +
        "\" method=\"post\">\r\n"
        "<input type=\"hidden\" name=\"cmd\" value=\"_xclick\">\r\n"
        "<input type=\"hidden\" name=\"business\" value=\"ann@example.org\" > \r\n"
        "<input type=\"hidden\" name=\"item_name\" value=\"21&quot; &quot;wheels&quot; &amp; "
        "&lt;more&gt;\" > \r\n"
        "<input type=\"hidden\" name=\"item_number\" value=\"Bike\" > \r\n"
        "<input type=\"hidden\" name=\"amount\" value=\"1234.50\">\r\n"
        "<input type=\"hidden\" name=\"undefined_quantity\" value=\"1\">\r\n"
        "<input type=\"hidden\" name=\"currency_code\" value=\"CAD\">\r\n"
        "<input type=\"image\" src=\"" +
        picture +
        "\" border=\"0\" name=\"submit\" "
        "alt=\"Make payments with PayPal - it's fast, free and secure!\" > \r\n"
        "</form>";
    EXPECT_EQ(PaymentButtonHtml(f), expected);
}

// The same fields are changed step by step, so each check depends on the values set before it. A
// blank value counts as missing, and the quantity field is present even when name, number, price
// and currency are not.
TEST(AdWizardRules, PaymentButtonLeavesOutWhatIsMissing)
{
    PaymentFields f;
    f.Payee = QStringLiteral("  ");
    f.ItemName = QStringLiteral("x");
    EXPECT_EQ(PaymentButtonHtml(f), QString()) << "a blank payee gives no button";

    f.Payee = QStringLiteral("ann@example.org");
    f.ItemName = QStringLiteral(" ");
    f.PriceText = QStringLiteral("0.00");
    const QString html = PaymentButtonHtml(f);
    EXPECT_FALSE(html.contains("item_name"));
    EXPECT_FALSE(html.contains("item_number"));
    EXPECT_FALSE(html.contains("amount")) << "a price of 0 carries no amount";
    EXPECT_FALSE(html.contains("currency_code"));
    EXPECT_TRUE(html.contains("undefined_quantity"));
    f.PriceText = QStringLiteral("-5");
    EXPECT_FALSE(PaymentButtonHtml(f).contains("amount"));
}

// Location keeps its closing slash, so Location followed by FileName gives the address without its
// scheme. With no slash the whole text is the name; with a slash at the end the name is empty,
// which IsUsableWebPictureName() refuses.
TEST(AdWizardRules, WebPictureAddressSplitsAtTheLastSlash)
{
    WebPictureAddress a = SplitWebPictureAddress("https://pics.example/bikes/2024/front.jpg");
    EXPECT_EQ(a.FileName, "front.jpg");
    EXPECT_EQ(a.Location, "pics.example/bikes/2024/");
    a = SplitWebPictureAddress("front.jpg");
    EXPECT_EQ(a.FileName, "front.jpg");
    EXPECT_EQ(a.Location, "");
    a = SplitWebPictureAddress("http://pics.example/");
    EXPECT_EQ(a.FileName, "");

    for (const QString& bad : {QString(), QStringLiteral("."), QStringLiteral(".."),
                               QStringLiteral("a\\b.jpg"), QStringLiteral("a") + QChar(0)})
        EXPECT_FALSE(IsUsableWebPictureName(bad)) << bad.toStdString();
    EXPECT_TRUE(IsUsableWebPictureName("front.jpg"));
}

TEST(AdWizardRules, PreviewSizeFitsHeightFirstThenWidth)
{
    // 100 x 50 pixels at 15 twips each are 1500 x 750 twips. Both are below 2500, so the picture
    // is not enlarged to fill the space.
    EXPECT_EQ(ScaledPreviewSize(QSize(100, 50), 2500, 15, 15), QSize(1500, 750));
    // 400 x 300 px = 6000 x 4500 twips: height to 2500 (factor 1.8) gives 3333 wide, then the
    // width to 2500 (factor 1.3332) gives 1875 high.
    EXPECT_EQ(ScaledPreviewSize(QSize(400, 300), 2500, 15, 15), QSize(2500, 1875));
    // An empty picture must come back as 0 x 0, with no division by its zero height.
    EXPECT_EQ(ScaledPreviewSize(QSize(0, 0), 2500, 15, 15), QSize(0, 0));
    // One pixel of height is 15 twips and fits, so only the width step applies: 32767 * 15 =
    // 491505 twips come down to 2500.
    EXPECT_EQ(ScaledPreviewSize(QSize(32767, 1), 2500, 15, 15).width(), 2500);
}
