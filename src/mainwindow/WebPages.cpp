/*
 * Builds web addresses, opens pages, writes the toolbar page in the palette's colours and plays
 * banner movies. An address is put together from scheme, host, port and page, and a page is opened
 * through a local frame page that the own-ads side writes. Colours travel as one number with red
 * in the lowest byte, which SplitRgb and ColourText take apart. For banners the control is emptied
 * first, and the fetched movie is handed over later by a callback.
 */
#include "mainwindow/WebPages.h"

#include "foundation/Literals.h"
#include "foundation/TextUtils.h"
#include "mainwindow/BannerFetch.h"
#include "mainwindow/FlashMovie.h"
#include "mainwindow/MainWindowGlobals.h"
#include "mainwindow/OwnAdsServices.h"
#include "mainwindow/ShellServices.h"
#include "platform/AtomicFile.h"
#include "platform/ProgramFolder.h"
#include "platform/ShellOpen.h"
#include "server/protocol.h"
#include "server/ServerGlobals.h"
#include "server/WebLiterals.h"

#include <QDir>
#include <QFile>
#include <QPalette>
#include <QPointer>
#include <QRandomGenerator>
#include <QTime>
#include <QWidget>

namespace {

QString versionQuery()
{
    return QStringLiteral("?") + QString::fromLatin1(protocol::ProgramVersion());
}

// The movie file the program never writes: loading it first empties the control.
QString emptyMovie()
{
    return ProgramFolder::file(QStringLiteral("xxx.swf"));
}

} // namespace

namespace WebPages {

QString WebHost()
{
    const QString& host = mainWindowGlobals().WebHost;
    // A host set in the globals takes precedence over the built-in one.
    return host.isEmpty() ? WebLiterals::webHost() : host;
}

QString WebSite()
{
    // The web's own port goes without saying; any other is part of the address.
    const QString port = WebLiterals::webPort().trimmed();
    // An empty port counts as 80. Port 8080 would give the host followed by ":8080".
    if (port.isEmpty() || port == QLatin1String("80"))
        return WebHost();
    return WebHost() + QLatin1Char(':') + port;
}

QString WebAddress(const QString& page)
{
    // The parts are joined without separators, so the page has to bring its own leading slash.
    return QString::fromLatin1(WebLiterals::scheme()) + WebSite() + page;
}

void OpenWebPage(const QString& page, bool minimise)
{
    if (minimise) {
        // The function may be unset and the window may not exist yet; in either case the page
        // opens without minimising.
        if (const auto& frame = shellServices().FrameWindow) {
            if (QWidget* window = frame())
                window->showMinimized();
        }
    }
    OwnAdsServices& ads = ownAdsServices();
    // The frame page is written before its file name is asked for, so that the file opened leads
    // to this address. Without a current page file nothing opens.
    if (ads.WriteFramePage)
        ads.WriteFramePage(WebAddress(page), QString(), FramePageKind::WebAddress);
    const QString current = ads.CurrentPageFile ? ads.CurrentPageFile() : QString();
    if (!current.isEmpty())
        OpenPageFile(current);
}

bool OpenPageFile(const QString& path)
{
    return ShellOpen::openFile(path);
}

QString HelpPage(int tab)
{
    // Tabs are counted from 0; any other number gets the general help page.
    switch (tab) {
    case 0:
        return TextUtils::PlainText(Literals::WebHelpSearchPage);
    case 1:
        return TextUtils::PlainText(Literals::WebHelpSavedPage);
    case 2:
        return TextUtils::PlainText(Literals::WebHelpSellPage);
    case 3:
        return TextUtils::PlainText(Literals::WebHelpTrafficPage);
    default:
        return TextUtils::PlainText(Literals::WebHelpGeneralPage);
    }
}

QString BugReportPage()
{
    return TextUtils::PlainText(Literals::WebBugReportPage) + versionQuery();
}

QString ProductPage()
{
    return TextUtils::PlainText(Literals::WebProductPage) + versionQuery();
}

Rgb SplitRgb(int64_t colour)
{
    // A negative number is no plain colour and gives the default Rgb.
    if (colour < 0)
        return Rgb{};
    // Red is the lowest byte: 255 gives red 255, and 65280 (255 * 256) gives green 255. Bits above
    // the third byte are dropped.
    return Rgb{uint8_t(colour & 0xff), uint8_t((colour / 256) & 0xff),
               uint8_t((colour / 65536) & 0xff)};
}

int64_t ColourValue(const QColor& colour)
{
    // The reverse of SplitRgb; the alpha part of the colour is not carried over.
    return int64_t(colour.red()) | (int64_t(colour.green()) << 8) | (int64_t(colour.blue()) << 16);
}

QString ColourText(int64_t colour)
{
    const Rgb rgb = SplitRgb(colour);
    // Web notation puts red first, so 255 becomes "#FF0000". Each part is padded to two digits: 10
    // gives "0A", not "A".
    return QStringLiteral("#%1%2%3")
        .arg(rgb.Red, 2, 16, QLatin1Char('0'))
        .arg(rgb.Green, 2, 16, QLatin1Char('0'))
        .arg(rgb.Blue, 2, 16, QLatin1Char('0'))
        .toUpper();
}

QString ToolbarPagePath()
{
    return ProgramFolder::file(QStringLiteral("common/toolbar.html"));
}

void WriteToolbarPage(const QPalette& palette)
{
    const QColor button = palette.color(QPalette::Button);
    const QString face = ColourText(ColourValue(button));
    // The face lightened by 25 in each component, held at 255 so a light face stays light.
    const QColor lighter(std::min(button.red() + 25, 255), std::min(button.green() + 25, 255),
                         std::min(button.blue() + 25, 255));
    const QString lightened = ColourText(ColourValue(lighter));
    const QString light = ColourText(ColourValue(palette.color(QPalette::Light)));
    const QString dark = ColourText(ColourValue(palette.color(QPalette::Dark)));
    const QString text = ColourText(ColourValue(palette.color(QPalette::ButtonText)));
    // The page lies in this folder, so the folder is made before the page is written.
    QDir().mkpath(ProgramFolder::file(QStringLiteral("common")));
    if (const auto& write = ownAdsServices().WriteToolbarHtml)
        write(ToolbarPagePath(), face, lightened, light, dark, text);
}

QByteArray PlaceholderMovie(const QColor& background)
{
    QByteArray movie =
        QByteArray::fromHex(TextUtils::PlainText(Literals::PlaceholderMovie).toLatin1());
    const Rgb rgb = SplitRgb(ColourValue(background));
    // The background colour is written over three bytes of the movie. The last of them has index
    // 25, so data shorter than 26 bytes is returned unchanged.
    if (movie.size() >= 26) {
        movie[23] = char(rgb.Red);
        movie[24] = char(rgb.Green);
        movie[25] = char(rgb.Blue);
    }
    return movie;
}

void ShowPlaceholderMovie(FlashMovie& movie, const QColor& buttonFace)
{
    const QString temp = ProgramFolder::file(QStringLiteral("temp.swf"));
    // If the file cannot be written, the control keeps showing what it had.
    if (!AtomicFile::write(temp, PlaceholderMovie(buttonFace)))
        return;
    movie.setMovie(emptyMovie());
    movie.setMovie(temp);
    movie.setLoop(true);
    movie.setPlaying(true);
    movie.setVisible(true);
    // The file serves only this call and is removed once the control has been given it.
    QFile::remove(temp);
    movie.raise();
}

QString BannerAddress(int n)
{
    const ServerGlobals& globals = serverGlobals();
    // Number 3 gives a file name of "bz3.swf" behind the server and path from the server globals.
    return QString::fromLatin1(WebLiterals::scheme()) + globals.BannerServer + globals.BannerPath +
           QStringLiteral("bz") + QString::number(n) + QStringLiteral(".swf");
}

int BannerNumber(int bannerCount, double r)
{
    // `r` has to lie in 0 to 1, with 1 excluded; anything else, or no banners at all, gives banner
    // 0.
    if (bannerCount <= 0 || r < 0 || r >= 1)
        return 0;
    // Numbers run from 0 to bannerCount - 1: with 5 banners, 0.5 gives int(2.5) = 2 and 0.99 gives
    // int(4.95) = 4. The minimum holds the result in range should the product round up.
    return std::min(bannerCount - 1, int(bannerCount * r));
}

void PlayBanner(FlashMovie& movie, const QString& address)
{
    QString target = address;
    if (target.isEmpty()) {
        // Seeded from the clock as the banner rotation always was; a fresh draw each time.
        QRandomGenerator generator(quint32(QTime::currentTime().msecsSinceStartOfDay()));
        target =
            BannerAddress(BannerNumber(serverGlobals().BannerCount, generator.generateDouble()));
    }
    // Checked before the control is touched, so offline the movie now showing stays.
    if (!serverGlobals().WorkingOnline)
        return;
    movie.setMovie(emptyMovie());
    movie.setLoop(true);
    movie.setPlaying(true);
    movie.setVisible(true);
    movie.raise();
    // The banner comes when it comes; until then, and when it does not, the area shows its
    // plain panel. One fetch per movie control: a newer banner replaces one still coming.
    auto* fetch = movie.findChild<BannerFetch*>(QString(), Qt::FindDirectChildrenOnly);
    // The fetch is a child of the movie control, so it is found again on the next call and is
    // destroyed with the control.
    if (!fetch)
        fetch = new BannerFetch(&movie);
    // The body arrives after this function has returned, when the control may be gone; the guarded
    // pointer is then null and the body is dropped.
    QPointer<FlashMovie> shown(&movie);
    fetch->Start(target, [shown, target](const QByteArray& body) {
        if (shown)
            shown->setMovieData(target, body);
    });
}

} // namespace WebPages
