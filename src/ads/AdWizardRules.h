#pragma once

// The ad wizard's input rules, free of any window: the title and short-description filters,
// the price check and display, the currency list, the payment button's HTML, the split of a
// web picture's address and the scaled size of a preview.

#include <QSize>
#include <QString>
#include <QStringList>

namespace AdWizardRules {

// The longest title the title box takes.
inline constexpr int kMaxTitleLength = 20;

// The reserved-characters message of the title box and of the picture and attachment names.
QString ReservedTitleMessage();
QString ReservedFileNameMessage();

// The title box's filter when it is left: only "-", "0"-"9", "A"-"Z", "_" and "a"-"z" stay as
// typed; at the first other character the whole text goes through SafeFileName (blanks and
// other characters become "_", "." stays) and `replaced` is set. The result is trimmed.
struct FilteredTitle
{
    QString text;
    bool replaced = false;
};
FilteredTitle FilterTitle(const QString& text);

// A title can name its ad's folder: not empty, not made of dots only, not beginning with "."
// (a hidden folder the listings would not keep), no "/", "\" or control character.
bool IsUsableTitle(const QString& title);

// The short description when its box is left: double quotes become apostrophes (the text
// otherwise as it is); a text without one loses its leading and trailing blanks.
QString FilterShortDescription(const QString& text);

// The price box's value: empty is no price; otherwise a number from 0 to 99,999,999 in the
// C locale. Every other text (negative, too large, not a number) is invalid.
enum class PriceState
{
    Empty,
    Valid,
    Invalid,
};
PriceState CheckPrice(const QString& text);
QString PriceRangeMessage();
// The number of a valid price text; 0 for an empty or invalid one.
double PriceValue(const QString& text);
// The price box's text once the focus has left: the program's price pattern; an empty or
// invalid text stays as it is.
QString FormatPriceText(const QString& text);

// Keys that reach the price box: control codes 0 to 31, "." and "0"-"9".
bool IsPriceKey(QChar c);
// Keys that reach the user-name box: codes 0 to 32, "0"-"9", "A"-"Z" and "a"-"z".
bool IsUserNameKey(QChar c);

// The currencies of the payment button, list index 0 to 4; the first three characters of an
// entry are its currency code. With no stored choice the list shows index 1.
const QStringList& CurrencyList();
inline constexpr int kDefaultCurrencyIndex = 1;
// A stored index the list can show (-1 to 4); anything else gives the default.
int UsableCurrencyIndex(int stored);

// The payment button's inputs, as the boxes hold them.
struct PaymentFields
{
    QString Payee;
    QString ItemName;
    QString ItemNumber;
    QString PriceText;
    QString CurrencyText;
};
// The payment button's HTML form (CR LF after each element, none after "</form>"); empty
// when the payee is blank. Every value is HTML-escaped; the amount is the plain C-locale
// price and is left out unless the price is above 0.
QString PaymentButtonHtml(const PaymentFields& fields);

// A web picture's address split into the file name (after the last "/", or the whole text)
// and its location (up to and including the last "/", without the scheme's "//" part).
struct WebPictureAddress
{
    QString FileName;
    QString Location;
};
WebPictureAddress SplitWebPictureAddress(const QString& address);
// A web picture's file name the page and the table can carry: not empty, not "." or "..",
// without "\" and control characters.
bool IsUsableWebPictureName(const QString& name);

// A picture's preview size in twips: its pixel size in twips, scaled down (integer parts)
// first to fit `maxTwips` in height, then in width.
QSize ScaledPreviewSize(QSize pixels, int maxTwips, int twipsPerPixelX, int twipsPerPixelY);

} // namespace AdWizardRules
