/*
 * Builds and writes the local pages in which the browser shows an ad or a web page. WriteFramePage
 * picks a file name, remembers it in g_currentPageFile and writes FramePageText there; that text
 * takes its content address from FrameSource and refers to the toolbar page by the relative path
 * common/toolbar.html. Titles and seller names are checked and percent-encoded as path segments
 * first, and the finished address is HTML-escaped afterwards. ToolbarPageText builds the other
 * page, which WriteToolbarHtml writes on its own. Both writers go through AtomicFile and hand its
 * success on as their result.
 */
#include "ads/ViewingPages.h"

#include "foundation/GuardedPath.h"
#include "foundation/Literals.h"
#include "foundation/TextUtils.h"
#include "mainwindow/OwnAdsServices.h"
#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "platform/ProgramFolder.h"
#include "platform/Questions.h"

#include <cmath>
#include <QByteArrayList>
#include <QDir>
#include <QTime>
#include <QUrl>

namespace {

QString g_currentPageFile;

// Unscrambles afresh on each call; nothing is cached, so the plain bytes live only as long as the
// returned array.
QByteArray literal(const char* scrambled)
{
    return TextUtils::Unscramble(scrambled);
}

// One folder name of the content address; empty when it cannot name a folder.
QByteArray segment(const QString& name)
{
    // Percent-encoding leaves dots as they are, so ".." would come through it unchanged; the raw
    // name is therefore judged before it is encoded.
    if (!GuardedPath::isAcceptableName(name))
        return QByteArray();
    // "Old bike" becomes "Old%20bike"; a "/", "?" or "#" is encoded too and cannot split the
    // address.
    return QUrl::toPercentEncoding(name);
}

// join puts CR LF between the lines only, so one more is added to end the last line.
QByteArray crlfLines(const QByteArrayList& lines)
{
    return lines.join("\r\n") + "\r\n";
}

// Despite its name this converts to the program's code page, which is not limited to ASCII.
QByteArray ascii(const QString& text)
{
    return CodePage::fromUnicode(text);
}

} // namespace

QByteArray HtmlEscaped(const QByteArray& text)
{
    QByteArray out;
    out.reserve(text.size());
    // One pass over the input, so the "&" of a reference just written is not escaped again: "a<b"
    // gives "a&lt;b", not "a&amp;lt;b". Both kinds of quote are covered because the frame page
    // puts its addresses in single quotes.
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

QByteArray FrameSource(const QString& text, const QString& seller, int kind)
{
    const QByteArray page = literal(Literals::AdPageName); // "/index.html"
    // An int that matches no enumerator falls past the whole switch to the empty address at the
    // end.
    switch (static_cast<FramePageKind>(kind)) {
    case FramePageKind::Downloaded:
    case FramePageKind::SavedAd: {
        const QByteArray user = segment(seller);
        const QByteArray title = segment(text);
        // Both names must be usable: an empty segment would shorten the path, and it would then
        // point at another folder.
        if (user.isEmpty() || title.isEmpty())
            return QByteArray();
        const QByteArray folder =
            literal(kind == static_cast<int>(FramePageKind::Downloaded) ? Literals::DownloadFolder
                                                                        : Literals::SavedFolder);
        // Seller "ann" and title "Old bike" give download/ann/Old%20bike/index.html. The page
        // literal brings its own leading slash, the folder literal has no trailing one.
        return folder + '/' + user + '/' + title + page;
    }
    case FramePageKind::OwnAd: {
        const QByteArray title = segment(text);
        if (title.isEmpty())
            return QByteArray();
        // This folder literal already ends in a slash, so the title follows directly.
        return literal(Literals::OwnAdsFolderSlash) + title + page;
    }
    case FramePageKind::WebAddress:
        // A web address must keep its slashes and its query, so it is not encoded as a segment;
        // only the HTML escaping in FramePageText still applies to it.
        return ascii(text);
    }
    return QByteArray();
}

QByteArray FramePageText(const QString& text, const QString& seller, int kind)
{
    // The title text and the address are escaped separately. In an address, "?x=1&y=2" is written
    // as "?x=1&amp;y=2", which the browser reads back as the original.
    return crlfLines({
               "<!DOCTYPE HTML PUBLIC '-//W3C//DTD HTML 4.01 Frameset//EN' "
               "'http://www.w3.org/TR/html4/frameset.dtd'>",
               "<html><head><title>",
               "BAZVIN -  " + HtmlEscaped(ascii(text)),
               "</title><meta http-equiv='Content-Type' content='text/html; "
               "charset=iso-8859-1'></head>",
               "<frameset rows='23,*' frameborder='NO' border='0' framespacing='0'>",
               "  <frame src='common/toolbar.html' name='tbFrame' scrolling='NO' noresize "
               "marginwidth='0' marginheight='0'>",
               "  <frame src='" + HtmlEscaped(FrameSource(text, seller, kind)) +
                   "' name='bzFrame'>",
               "</frameset><noframes><body></body></noframes></html>",
           }) +
           "\r\n";
}

QString NewPageFileName()
{
    // Rounded to the nearest hundredth: 12:00:00.004 is 43200004 ms, which gives
    // index4320000.html. The number starts again at midnight, so a page from an earlier day can be
    // replaced.
    const auto hundredths =
        static_cast<qint64>(std::llround(QTime::currentTime().msecsSinceStartOfDay() / 10.0));
    return ProgramFolder::path() + QStringLiteral("/index") + QString::number(hundredths) +
           QStringLiteral(".html");
}

bool WriteFramePage(const QString& text, const QString& seller, int kind)
{
    g_currentPageFile = NewPageFileName();
    // Writes to the remembered name; a second call of NewPageFileName could already give the next
    // hundredth.
    return AtomicFile::write(g_currentPageFile, FramePageText(text, seller, kind));
}

QString CurrentPageFile()
{
    return g_currentPageFile;
}

void ResetViewingPages()
{
    // Only the name is forgotten; the page files stay on disk.
    g_currentPageFile.clear();
}

QByteArray ToolbarPageText(const QString& backColor, const QString& lightColor,
                           const QString& borderLight, const QString& borderDark,
                           const QString& textColor)
{
    const QByteArray back = ascii(backColor);
    const QByteArray light = ascii(lightColor);
    const QByteArray text = ascii(textColor);
    const QByteArray site = literal(Literals::WebScheme) + literal(Literals::WebHost) + '/';
    // The "saved from url" mark that Internet Explorer reads holds the address length in four
    // digits, as in (0014)about:internet. Counting the same bytes that are written keeps the two
    // in step.
    const QByteArray siteLength = QByteArray::number(site.size()).rightJustified(4, '0');

    // The program's own launch commands: each opens one tab of the main window.
    const QList<std::pair<QByteArray, QByteArray>> commands = {
        {"SearchWin", "Search"},
        {"SavedWin", "Saved Ads"},
        {"SellWin", "Sell"},
        {"TrafficWin", "Traffic"},
    };
    // The links are joined without blanks, since white space between inline-block elements can
    // show as a gap.
    QByteArrayList links;
    for (const auto& [command, caption] : commands)
        links << "<a href='bazvin:" + command + "'>" + caption + "</a>";

    // CSS takes the four border colours as top, right, bottom, left, so the toolbar gets light,
    // dark, text colour, light. The toolbar's own font size is 0, which is why its links must set
    // a size themselves.
    return crlfLines({
        "<!-- saved from url=(" + siteLength + ")" + site + " -->",
        "<!DOCTYPE HTML PUBLIC '-//W3C//DTD HTML 4.01 Transitional//EN'>",
        "<html><head><title>Untitled Document</title><meta http-equiv='Content-Type' "
        "content='text/html; charset=iso-8859-1'>",
        "<STYLE TYPE='text/css'>",
        "<!--",
        "body",
        "{",
        "margin : 0px;",
        "background-color : " + back + ";",
        "}",
        "",
        ".toolbar",
        "{",
        "font-family : sans-serif;",
        "color : " + text + ";",
        "font-size : 0pt;",
        "text-align : left;",
        "text-decoration : none;",
        "margin : 0px;",
        "border-width : 1px;",
        "border-style : solid;",
        "border-color : " + ascii(borderLight) + " " + ascii(borderDark) + " " + text + " " +
            ascii(borderLight) + ";",
        "padding : 0px;",
        "}",
        "",
        ".toolbar a",
        "{",
        "display : inline-block;",
        "font-size : 12px;",
        "line-height : 19px;",
        "padding : 0px 10px;",
        "color : " + text + ";",
        "text-decoration : none;",
        "}",
        "",
        ".toolbar a:hover",
        "{",
        "background-color : " + light + ";",
        "}",
        "",
        " -->",
        "</STYLE>",
        "</head>",
        "",
        "<body>",
        "<div class='toolbar' width=100%>" + links.join(""),
        "</div>",
        "</body>",
        "</html>",
    });
}

bool WriteToolbarHtml(const QString& path, const QString& backColor, const QString& lightColor,
                      const QString& borderLight, const QString& borderDark,
                      const QString& textColor)
{
    AtomicFile::Failure failure;
    const bool written = AtomicFile::write(
        path, ToolbarPageText(backColor, lightColor, borderLight, borderDark, textColor),
        AtomicFile::Access::Shared, &failure);
    // The two-argument form of arg fills both places in one pass, so a "%2" inside the path is not
    // taken for a placeholder. The user has been told when false is returned, and a caller needs
    // no message of its own.
    if (!written) {
        // Which file and why, in words: the system's reason, never an error number.
        Questions::MsgBox(QStringLiteral("Error creating Bazvin toolbar: \r\n%1: %2")
                              .arg(QDir::toNativeSeparators(path), failure.text),
                          Questions::Buttons::Ok, QStringLiteral("Bazvin"));
    }
    return written;
}
