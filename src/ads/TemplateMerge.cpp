/*
 * Builds an ad's HTML page by replacing percent-sign placeholders in a template, and rewrites
 * single values between marker pairs in a finished page. The Add functions collect pictures, links
 * and attachments in one shared set of lists, which MergeTemplate reads and leaves filled, so a
 * caller must clear and refill them before merging another ad. MergePage and ReplaceMarkedValues
 * work on bytes in memory only; their callers read the whole file first and write the result
 * through AtomicFile.
 */
#include "ads/TemplateMerge.h"

#include "foundation/Literals.h"
#include "foundation/TextUtils.h"
#include "platform/AtomicFile.h"
#include "platform/CodePage.h"

#include <cmath>
#include <optional>
#include <QFile>

namespace {

// Shared by all callers and not locked, so filling and merging belong on one thread.
PageLists g_lists;

// Pages are handled as code page bytes and never decoded, so template text outside the
// placeholders passes through unchanged; inserted text must be converted here first.
QByteArray bytes(const QString& text)
{
    return CodePage::fromUnicode(text);
}

// The prefix has to end inside the opened quote of the link address, because each item adds its
// target and then closes that quote. Items with a blank caption are left out, as their link would
// show no text.
QByteArray itemsBlock(const QList<AdLink>& items, const QByteArray& prefix)
{
    QByteArray block;
    for (const AdLink& item : items) {
        if (TextUtils::IsBlank(item.Caption))
            continue;
        block += "\r\n" + prefix + bytes(item.Target) + "'>" + bytes(item.Caption) + "</a></li>";
    }
    return block;
}

// The limit holds for each list separately; an entry beyond it is dropped without notice to the
// caller.
void addCapped(QList<AdLink>& list, const AdLink& item)
{
    if (list.size() < kMaxPageLinks)
        list.append(item);
}

// The number of decimals the price pattern asks for ("0.00" gives 2).
int priceDecimals()
{
    const QByteArray pattern = TextUtils::Unscramble(Literals::PriceFormat);
    const qsizetype point = pattern.indexOf('.');
    // For "0.00" the size is 4 and the point is at 1, so 4 - 1 - 1 gives 2; a pattern without a
    // point gives 0.
    return point < 0 ? 0 : static_cast<int>(pattern.size() - point - 1);
}

// An empty file gives empty bytes, while a failed open or read gives no value, so a half-read page
// is never merged or written back. The file is opened without text conversion, which keeps its
// line ends as they are.
std::optional<QByteArray> wholeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

} // namespace

// This is a reference to the live lists, so later Add and Clear calls show through it.
const PageLists& PageBuildLists()
{
    return g_lists;
}

void ClearPictures()
{
    g_lists.Pictures.clear();
}

void ClearLinks()
{
    g_lists.Links.clear();
}

void ClearAttachments()
{
    g_lists.Attachments.clear();
}

// Only local pictures are measured. Location and file name are joined as they stand, so a local
// location must end with its path separator.
void AddPicture(const QString& fileName, const QString& location, const QString& caption,
                bool isWeb)
{
    AdPicture picture;
    picture.FileName = fileName;
    picture.Location = location;
    picture.Caption = caption;
    picture.IsWeb = isWeb;
    if (!isWeb) {
        // Exactly four characters are compared, in any letter case: "A.JPG" is measured, while
        // "a.jpeg" ends in "jpeg" and keeps the default size.
        const QString ending = fileName.right(4).toLower();
        ImageSize size;
        if (ending == QLatin1String(".jpg"))
            size = JpegSize(location + fileName);
        else if (ending == QLatin1String(".gif"))
            size = GifSize(location + fileName);
        picture.Width = static_cast<int16_t>(size.Width);
        picture.Height = static_cast<int16_t>(size.Height);
    }
    g_lists.Pictures.append(picture);
}

void AddLink(const AdLink& link)
{
    addCapped(g_lists.Links, link);
}

void AddAttachment(const AdLink& attachment)
{
    addCapped(g_lists.Attachments, attachment);
}

// Only the pair of carriage return and line feed becomes a break; a lone line feed stays as it is.
QByteArray TextToHtml(const QByteArray& text)
{
    QByteArray html = text;
    return html.replace("\r\n", "<br>");
}

QString PriceText(double price)
{
    // Infinity and not-a-number would otherwise be printed as words in the price.
    if (!std::isfinite(price))
        price = 0;
    return QString::number(price, 'f', priceDecimals());
}

QString PagePriceText(double price)
{
    const QString text = PriceText(std::fabs(price));
    // The sign goes before the dollar sign and is dropped when the amount rounds to zero: with two
    // decimals, -5 gives -$5.00 but -0.001 gives $0.00.
    const bool negative = price < 0 && text != PriceText(0);
    return (negative ? QStringLiteral("-$") : QStringLiteral("$")) + text;
}

QByteArray MergePage(const QByteArray& templateText, const OwnListing& listing,
                     const SellerContact& contact, const QString& longDescription,
                     const QString& boilerplate, const QString& paymentButton,
                     const PageLists& lists)
{
    QByteArray page = templateText;
    const QByteArray links = itemsBlock(lists.Links, "<li class='links'><a href='");
    const QByteArray attachments =
        itemsBlock(lists.Attachments, "<li class='attachments'><a href='");
    // The label appears only together with a value, so an ad without a phone number shows no empty
    // "Phone: " on its page.
    const auto optional = [](const char* label, const QString& value) {
        return value.isEmpty() ? QByteArray() : label + bytes(value);
    };

    // Each row works on the text the rows before it left, so a placeholder inside an
    // inserted text is replaced only when its own row comes later.
    const QList<std::pair<const char*, QByteArray>> firstRows = {
        {"%attachmentsheader%", lists.Attachments.isEmpty() ? QByteArray() : "Attachments"},
        {"%linksheader%", lists.Links.isEmpty() ? QByteArray() : "Links"},
        {"%links%", links},
        {"%attachments%", attachments},
        {"%ad_name%", bytes(listing.Title)},
        {"%price%", bytes(PagePriceText(listing.Price))},
        {"%uos%", bytes(listing.Unit)},
        {"%negotiable%", listing.Negotiable ? "  Negotiable" : QByteArray()},
        {"%short_description%", bytes(listing.Description)},
        {"%long_description%", TextToHtml(bytes(longDescription))},
        {"%user_id%", bytes(contact.UserName)},
        {"%fullname%", bytes(contact.FullName)},
        {"%company%", bytes(contact.Company)},
        {"%address%", bytes(contact.Address)},
        {"%city%", bytes(contact.City)},
        {"%state%", bytes(contact.State)},
        {"%zip%", bytes(contact.Zip)},
        {"%country%", bytes(contact.Country)},
        {"%email%", bytes(contact.Email)},
        {"%sellertype%", bytes(contact.SellerType)},
        {"%phone%", optional("Phone: ", contact.Phone)},
        {"%fax%", optional("Fax: ", contact.Fax)},
    };
    // Every occurrence of a placeholder is replaced, so a template may use one several times; one
    // that is in neither table stays in the page.
    for (const auto& [placeholder, value] : firstRows)
        page.replace(placeholder, value);

    QByteArray pictures = "<div class='pictures'>";
    QByteArray pictureLinks;
    const QByteArray title = bytes(listing.Title);
    for (const AdPicture& picture : lists.Pictures) {
        // The first picture without a file name ends the list; pictures after it are not shown.
        if (picture.FileName.isEmpty())
            break;
        // The caption serves as link text, link target and anchor name, which is how an entry in
        // the picture list jumps to its picture.
        const QByteArray caption = bytes(picture.Caption);
        pictureLinks +=
            "<li class='picturelinks'><a href='#" + caption + "'>" + caption + "</a></li>";
        pictures += "\r\n<a href='#pictures'><img class='pictures' ";
        if (picture.IsWeb) {
            // The scheme is added here, so the location of a web picture is given without it.
            pictures += "src='http://" + bytes(picture.Location) + bytes(picture.FileName);
        } else {
            // A picture of unknown size gets no size: a width or height of 0 would hide it.
            if (picture.Width > 0 && picture.Height > 0) {
                pictures += "width='" + QByteArray::number(picture.Width) + "' height='" +
                            QByteArray::number(picture.Height) + "' ";
            }
            // Only the bare file name is written, so the page looks for a local picture in its own
            // folder.
            pictures += "src='" + bytes(picture.FileName);
        }
        pictures += "' alt='" + title + ", " + caption + "'></a><a name='" + caption + "'></a>";
    }
    pictures += "\r\n</div>";

    // These texts go in after the first table has run, so a %price% inside the boilerplate stays
    // literal, whereas a %boilerplate% inside the payment button is still replaced.
    const QList<std::pair<const char*, QByteArray>> lastRows = {
        {"%pictures%", pictures},
        {"%picturelinks%", pictureLinks},
        {"%picturesheader%", lists.Pictures.isEmpty() ? QByteArray() : "Pictures"},
        {"%paymentbutton%", bytes(paymentButton)},
        {"%boilerplate%", bytes(boilerplate)},
    };
    for (const auto& [placeholder, value] : lastRows)
        page.replace(placeholder, value);
    return page;
}

// False means that the template could not be read, in which case the page is not touched, or that
// the write failed.
bool MergeTemplate(const QString& pagePath, const OwnListing& listing, const QString& templatePath,
                   const SellerContact& contact, const QString& longDescription,
                   const QString& boilerplate, const QString& paymentButton)
{
    const std::optional<QByteArray> templateText = wholeFile(templatePath);
    return templateText &&
           AtomicFile::write(pagePath, MergePage(*templateText, listing, contact, longDescription,
                                                 boilerplate, paymentButton, g_lists));
}

// Replaces what stands between the first two occurrences of each marker and keeps both markers, so
// the page can be updated again later. A marker found fewer than two times leaves its value alone.
// Values go in as given, without a dollar sign or price pattern being added.
QByteArray ReplaceMarkedValues(const QByteArray& page, const QString& sellerType,
                               const QString& price, const QString& negotiable, const QString& item,
                               const QString& unit)
{
    QByteArray text = page;
    const QList<std::pair<QByteArray, QString>> marked = {
        {"<!--sellertype//-->", sellerType},
        {"<!--price//-->", price},
        {"<!--negotiable//-->", negotiable},
        {"<!--item//-->", item},
        {"<!--uos//-->", unit},
    };
    for (const auto& [marker, value] : marked) {
        const qsizetype first = text.indexOf(marker);
        if (first < 0)
            continue;
        const qsizetype second = text.indexOf(marker, first + 1);
        if (second < 0)
            continue;
        // If a page starts with the 14-character price marker, followed by 5.00 and the second
        // marker at 18, the first 14 bytes stay, the new price follows, and the rest continues
        // from 18.
        text = text.left(first + marker.size()) + bytes(value) + text.mid(second);
    }
    return text;
}

// The page is read completely before the same path is written, and a page that cannot be read is
// not written at all. A page without markers is written back with its content unchanged and still
// counts as success.
bool UpdateMarkedValues(const QString& pagePath, const QString& sellerType, const QString& price,
                        const QString& negotiable, const QString& item, const QString& unit)
{
    const std::optional<QByteArray> page = wholeFile(pagePath);
    return page && AtomicFile::write(pagePath, ReplaceMarkedValues(*page, sellerType, price,
                                                                   negotiable, item, unit));
}
