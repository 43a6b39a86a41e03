/*
 * Holds the wizard's rules for titles, prices, key presses, currencies and web addresses, and
 * builds the payment form. The functions keep no changing state and show nothing themselves;
 * messages are returned as text for the caller to display. Price handling goes through
 * priceNumber, so the check, the stored value and the amount in the form accept the same input.
 */
#include "ads/AdWizardRules.h"

#include "ads/TemplateMerge.h"
#include "foundation/Literals.h"
#include "foundation/TextUtils.h"
#include "platform/CodePage.h"

#include <cmath>
#include <QLocale>

namespace AdWizardRules {

namespace {

// The limit itself is allowed: 99999999 passes and 99999999.01 does not.
constexpr double kMaxPrice = 99999999.0;

// Only unaccented letters, digits, hyphen and underscore count. A space, a dot or an accented
// letter already sends a title through the file name filter.
bool isTitleCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') ||
           u == u'-' || u == u'_';
}

QString trimmed(const QString& text)
{
    return TextUtils::TrimBlanks(text).toString();
}

// Text for an HTML attribute value: & < > " ' written as references.
QString escaped(const QString& text)
{
    // Builds a new string in one pass, so the ampersands it adds are not escaped again: a<b
    // becomes a&lt;b.
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += QLatin1String("&amp;");
            break;
        case u'<':
            out += QLatin1String("&lt;");
            break;
        case u'>':
            out += QLatin1String("&gt;");
            break;
        case u'"':
            out += QLatin1String("&quot;");
            break;
        case u'\'':
            out += QLatin1String("&#39;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::optional<double> priceNumber(const QString& text)
{
    QLocale c = QLocale::c();
    // The fixed locale reads a dot as the decimal sign whatever the user's settings. With group
    // separators rejected, "1,000" is not a number here.
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = c.toDouble(trimmed(text), &ok);
    // The finite test is needed for "nan", which would slip through both comparisons because each
    // is false for it.
    if (!ok || !std::isfinite(value) || value < 0 || value > kMaxPrice)
        return std::nullopt;
    return value;
}

} // namespace

QString ReservedTitleMessage()
{
    return QStringLiteral("This field cannot contain reserved characters. These characters will "
                          "be replaced with underscore(s) '_'");
}

QString ReservedFileNameMessage()
{
    return QStringLiteral("The filename contains reserved characters. These characters will be "
                          "replaced with underscore(s) '_'");
}

FilteredTitle FilterTitle(const QString& text)
{
    for (const QChar c : text) {
        if (!isTitleCharacter(c)) {
            // One foreign character is enough to filter the whole text and report it as replaced;
            // CheckTitle shows its notice on that flag.
            const QString safe =
                CodePage::toUnicode(TextUtils::SafeFileName(CodePage::fromUnicode(text)));
            return {trimmed(safe), true};
        }
    }
    return {trimmed(text), false};
}

bool IsUsableTitle(const QString& title)
{
    // Refusing a leading dot also covers "." and "..".
    if (trimmed(title).isEmpty() || title.startsWith(QLatin1Char('.')))
        return false;
    for (const QChar c : title) {
        // A slash of either kind would make the title a path of several folders; control
        // characters and 127 are refused as well.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 32 ||
            c.unicode() == 127)
            return false;
    }
    return true;
}

QString FilterShortDescription(const QString& text)
{
    if (text.contains(QLatin1Char('"'))) {
        QString out = text;
        return out.replace(QLatin1Char('"'), QLatin1Char('\''));
    }
    return trimmed(text);
}

PriceState CheckPrice(const QString& text)
{
    // Only text without any character is Empty; blanks alone cannot be read as a number and are
    // Invalid.
    if (text.isEmpty())
        return PriceState::Empty;
    return priceNumber(text) ? PriceState::Valid : PriceState::Invalid;
}

QString PriceRangeMessage()
{
    return QStringLiteral("Please enter a numeric value between 0 and 99,999,999");
}

double PriceValue(const QString& text)
{
    // Gives 0 for a missing and for an invalid price alike; CheckPrice tells the two apart.
    return priceNumber(text).value_or(0.0);
}

QString FormatPriceText(const QString& text)
{
    // Text that is no valid price comes back unchanged, so the user's input is not lost.
    const std::optional<double> value = text.isEmpty() ? std::nullopt : priceNumber(text);
    return value ? PriceText(*value) : text;
}

bool IsPriceKey(QChar c)
{
    const char16_t u = c.unicode();
    // Codes below 32 let keys such as Backspace through. This judges one key at a time: "1.2.3"
    // can be typed and is only rejected by priceNumber.
    return u < 32 || u == u'.' || (u >= u'0' && u <= u'9');
}

bool IsUserNameKey(QChar c)
{
    const char16_t u = c.unicode();
    return u <= 32 || (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') ||
           (u >= u'a' && u <= u'z');
}

const QStringList& CurrencyList()
{
    // The position of an entry is what gets remembered between runs, so new currencies belong at
    // the end. Each text has to start with its three-letter code, which the payment form cuts out.
    static const QStringList list{
        QStringLiteral("USD (U.S. Dollar)"), QStringLiteral("CAD (Canadian Dollar)"),
        QStringLiteral("EUR (Euro)"),        QStringLiteral("GBP (Pound Sterling)"),
        QStringLiteral("JPY (Yen)"),
    };
    return list;
}

int UsableCurrencyIndex(int stored)
{
    // With five entries, -1 (none) to 4 are kept; a stored 5 falls back to the default.
    return stored >= -1 && stored < CurrencyList().size() ? stored : kDefaultCurrencyIndex;
}

QString PaymentButtonHtml(const PaymentFields& fields)
{
    const QString payee = trimmed(fields.Payee);
    // Without a payee there is no form at all, not one with an empty field.
    if (payee.isEmpty())
        return QString();
    const QString crlf = QStringLiteral("\r\n");
    const auto hidden = [&](const QString& name, const QString& value, const QString& closing) {
        // Only the value is escaped; the name goes in as written, so it must stay a fixed text and
        // not user input.
        return QStringLiteral("<input type=\"hidden\" name=\"") + name +
               QStringLiteral("\" value=\"") + escaped(value) + QLatin1Char('"') + closing + crlf;
    };
    const QString closeTag = QStringLiteral(">");
    const QString closeSpaced = QStringLiteral(" > ");

    QString html = QStringLiteral("<form action=\"") +
                   escaped(TextUtils::PlainText(Literals::PaymentFormAddress)) +
                   QStringLiteral("\" method=\"post\">") + crlf;
    html += hidden(QStringLiteral("cmd"), QStringLiteral("_xclick"), closeTag);
    html += hidden(QStringLiteral("business"), payee, closeSpaced);
    if (const QString name = trimmed(fields.ItemName); !name.isEmpty())
        html += hidden(QStringLiteral("item_name"), name, closeSpaced);
    if (const QString number = trimmed(fields.ItemNumber); !number.isEmpty())
        html += hidden(QStringLiteral("item_number"), number, closeSpaced);
    // A price of 0 or an unreadable one leaves the amount out of the form.
    if (const std::optional<double> price = priceNumber(fields.PriceText); price && *price > 0)
        html += hidden(QStringLiteral("amount"), PriceText(*price), closeTag);
    html += hidden(QStringLiteral("undefined_quantity"), QStringLiteral("1"), closeTag);
    // "EUR (Euro)" is sent as "EUR".
    if (!TextUtils::IsBlank(QStringView(fields.CurrencyText)))
        html += hidden(QStringLiteral("currency_code"), fields.CurrencyText.left(3), closeTag);
    html += QStringLiteral("<input type=\"image\" src=\"") +
            escaped(TextUtils::PlainText(Literals::PaymentButtonPicture)) +
            QStringLiteral("\" border=\"0\" name=\"submit\" alt=\"Make payments with PayPal - "
                           "it's fast, free and secure!\" > ") +
            crlf;
    html += QStringLiteral("</form>");
    return html;
}

WebPictureAddress SplitWebPictureAddress(const QString& address)
{
    QString rest = address;
    if (const qsizetype scheme = rest.indexOf(QLatin1String("//")); scheme >= 0)
        rest = rest.mid(scheme + 2);
    const qsizetype slash = rest.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return {rest, QString()};
    return {rest.mid(slash + 1), rest.left(slash + 1)};
}

bool IsUsableWebPictureName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        // A forward slash needs no test, since SplitWebPictureAddress cuts after the last one.
        if (c == QLatin1Char('\\') || c.unicode() < 32 || c.unicode() == 127)
            return false;
    }
    return true;
}

QSize ScaledPreviewSize(QSize pixels, int maxTwips, int twipsPerPixelX, int twipsPerPixelY)
{
    // Worked out in long long so that large pictures do not overflow an int.
    long long height = static_cast<long long>(pixels.height()) * twipsPerPixelY;
    long long width = static_cast<long long>(pixels.width()) * twipsPerPixelX;
    // Height is fitted first, then width, both keeping the proportions. At 15 twips a pixel, 400
    // by 200 pixels are 6000 by 3000 twips; a limit of 2000 gives 4000 by 2000, then 2000 by 1000.
    // The second step only shrinks, so the height stays within the limit. A limit of 0 or less
    // means no scaling.
    if (maxTwips > 0 && height > maxTwips) {
        const double factor = static_cast<double>(height) / maxTwips;
        height = static_cast<long long>(height / factor);
        width = static_cast<long long>(width / factor);
    }
    if (maxTwips > 0 && width > maxTwips) {
        const double factor = static_cast<double>(width) / maxTwips;
        height = static_cast<long long>(height / factor);
        width = static_cast<long long>(width / factor);
    }
    return QSize(static_cast<int>(width), static_cast<int>(height));
}

} // namespace AdWizardRules
