#pragma once

// Pages of the marketplace's web site, always opened through a local two-frame viewing page
// whose top frame is the program's toolbar page; the toolbar page in the system's colours;
// and the banner area's movies (a placeholder in the window's face colour, a given banner or
// one chosen at random).

#include <cstdint>
#include <QByteArray>
#include <QColor>
#include <QString>

class FlashMovie;
class QPalette;

namespace WebPages {

// An address on the program's web site: the scheme, the site and the site-relative page.
QString WebAddress(const QString& page);
// The site's host: the main window's WebHost once set, else the built-in one.
QString WebHost();
// The site as an address names it: the host, and the web port when it is not 80.
QString WebSite();

// Writes a viewing page for the page's address and has the shell open it; with `minimise`
// the frame window is minimised first.
void OpenWebPage(const QString& page, bool minimise);
// Has the shell open a viewing page of the program folder.
bool OpenPageFile(const QString& path);

// The help page of a tab (0 to 3; any other value the general help page).
QString HelpPage(int tab);
// The bug-report and product pages, each followed by "?" and the program's version.
QString BugReportPage();
QString ProductPage();

struct Rgb
{
    uint8_t Red = 0;
    uint8_t Green = 0;
    uint8_t Blue = 0;
};
// The three bytes of a 24-bit colour value, red in the low byte; a negative colour gives 0s.
Rgb SplitRgb(int64_t colour);
// A colour value of the system's kind (red in the low byte).
int64_t ColourValue(const QColor& colour);
// "#" and two upper-case hexadecimal digits each for red, green and blue.
QString ColourText(int64_t colour);

// The toolbar page of the viewing pages: "/common/toolbar.html" under the program folder.
QString ToolbarPagePath();
// Writes the toolbar page in the palette's button colours: the face, the face lightened,
// the light and dark borders and the text.
void WriteToolbarPage(const QPalette& palette);

// The placeholder movie with the background colour's bytes (offsets 23 to 25) replaced.
QByteArray PlaceholderMovie(const QColor& background);
// Shows the placeholder in the button-face colour; no temporary file is left behind.
void ShowPlaceholderMovie(FlashMovie& movie, const QColor& buttonFace);

// The address of banner n: scheme, banner server, banner folder, "bz", n, ".swf".
QString BannerAddress(int n);
// The banner number a random draw 0 <= r < 1 gives among `bannerCount` banners.
int BannerNumber(int bannerCount, double r);
// Loads a banner (a random one when `movie` is empty) while the program works online. The
// banner is fetched without waiting for it: the area shows its plain panel until it comes,
// and keeps it, without a word, when it does not.
void PlayBanner(FlashMovie& movie, const QString& address);

} // namespace WebPages
