/*
 * Checks the colours, addresses, pages and banners of the main window's web areas. A banner goes
 * from PlayBanner through a fake web server into a FlashMovie, which shows a picture if the data
 * is an image it accepts and otherwise a plain panel in the palette's button colour. The page
 * tests put lambdas into ownAdsServices to capture what would be written, and a recorder notes
 * what is opened. Those services and the server globals are shared by the whole program, so the
 * fixture resets both after each test.
 */
#include "mainwindow/WebPages.h"

#include "foundation/ShowStatus.h"
#include "mainwindow/FlashMovie.h"
#include "mainwindow/OwnAdsServices.h"
#include "platform/ProgramFolder.h"
#include "platform/ShellOpen.h"
#include "server/ServerGlobals.h"
#include "support/FakeWebServer.h"
#include "support/ScopedProgramFolder.h"
#include "support/Screenshot.h"
#include "support/WebServerAddress.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPalette>
#include <QTest>

namespace {

class WebPagesTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The lambdas that tests install capture local variables by reference, so they must be
        // gone before a later test could call them.
        resetOwnAdsServices();
        resetServerGlobals();
    }
    ScopedProgramFolder folder;
};

} // namespace

TEST_F(WebPagesTest, ColoursSplitAndPrintWithLeadingZeros)
{
    // Red is in the lowest byte, green in the next and blue in the third, the reverse of the
    // printed order: the number splits into 236, 233, 216 and prints as EC, E9, D8.
    const WebPages::Rgb rgb = WebPages::SplitRgb(216 * 65536 + 233 * 256 + 236);
    EXPECT_EQ(rgb.Red, 236);
    EXPECT_EQ(rgb.Green, 233);
    EXPECT_EQ(rgb.Blue, 216);
    EXPECT_EQ(WebPages::ColourText(216 * 65536 + 233 * 256 + 236), QStringLiteral("#ECE9D8"));
    // Each part is below 16 and so has one hex digit; without the padding this would print as
    // #ABC.
    EXPECT_EQ(WebPages::ColourText(12 * 65536 + 11 * 256 + 10), QStringLiteral("#0A0B0C"));
    // Masking the bytes of -5 would give 251, 255 and 255; a negative number is expected to give
    // no colour at all.
    const WebPages::Rgb negative = WebPages::SplitRgb(-5);
    EXPECT_EQ(negative.Red + negative.Green + negative.Blue, 0);
}

TEST_F(WebPagesTest, PlaceholderCarriesTheFaceColourAndLeavesNoFile)
{
    const QByteArray movie = WebPages::PlaceholderMovie(QColor(236, 233, 216));
    // The checks below read up to index 25, which needs at least 26 bytes.
    ASSERT_GE(movie.size(), 26);
    EXPECT_EQ(uchar(movie.at(23)), 236);
    EXPECT_EQ(uchar(movie.at(24)), 233);
    EXPECT_EQ(uchar(movie.at(25)), 216);
    EXPECT_EQ(FlashMovie::BackgroundOfMovie(movie), QColor(236, 233, 216));

    FlashMovie flash(QStringLiteral("ShockwaveFlash1"));
    WebPages::ShowPlaceholderMovie(flash, QColor(236, 233, 216));
    EXPECT_EQ(flash.colour(), QColor(236, 233, 216));
    EXPECT_TRUE(flash.Loop());
    EXPECT_FALSE(QFile::exists(ProgramFolder::file(QStringLiteral("temp.swf"))));
}

TEST_F(WebPagesTest, TheMovieControlShowsImagesOrAPlainPanelNeverCode)
{
    FlashMovie flash(QStringLiteral("ShockwaveFlash1"));
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // The data is a PNG although the address ends in .swf: the content decides what is shown, not
    // the name.
    flash.setMovieData(QStringLiteral("http://banners/bz0.swf"), png);
    EXPECT_EQ(flash.image().size(), QSize(4, 3));

    // The cases are a movie with an oversized length field, a bare signature, a header that stops
    // early, plain zeros and a PNG cut after 20 bytes. The third passes its length of 9 because
    // its zero bytes would otherwise end the text early. Each one also has to leave no trace of
    // the picture shown before.
    const QColor face = flash.palette().color(QPalette::Button);
    for (const QByteArray& hostile :
         {QByteArray("CWS\x09\xff\xff\xff\xff compressed movie"), QByteArray("FWS"),
          QByteArray("FWS\x06\x1e\x00\x00\x00\xf8", 9), QByteArray(64, '\0'), png.left(20)}) {
        flash.setMovieData(QStringLiteral("http://banners/bz1.swf"), hostile);
        EXPECT_TRUE(flash.image().isNull());
        EXPECT_EQ(flash.colour(), face);
    }
}

TEST_F(WebPagesTest, BannerNumbersStayBelowTheCount)
{
    EXPECT_EQ(WebPages::BannerNumber(5, 0.0), 0);
    // The product is cut down, not rounded: 5 x 0.99999 = 4.99995 gives 4, so the last banner is
    // bz4 when there are five.
    EXPECT_EQ(WebPages::BannerNumber(5, 0.99999), 4);
    EXPECT_EQ(WebPages::BannerNumber(0, 0.7), 0);
    serverGlobals().BannerServer = QStringLiteral("ads.example");
    serverGlobals().BannerPath = QStringLiteral("/b/");
    EXPECT_EQ(WebPages::BannerAddress(3), QStringLiteral("http://ads.example/b/bz3.swf"));
}

TEST_F(WebPagesTest, PlayBannerOfflineChangesNothing)
{
    FlashMovie flash(QStringLiteral("ShockwaveFlash1"));
    // A marker that any attempt to load would replace.
    flash.setMovie(QStringLiteral("before"));
    serverGlobals().WorkingOnline = false;
    WebPages::PlayBanner(flash, QString());
    EXPECT_EQ(flash.Movie(), QStringLiteral("before"));
}

TEST_F(WebPagesTest, PagesOfTheSiteAreOnItsConfiguredPort)
{
    // Port 80 is the default for http and is left out of the address; any other port is written.
    const std::pair<QByteArray, QString> cases[] = {
        {"8123", "http://127.0.0.1:8123/help/index.html"},
        {"80", "http://127.0.0.1/help/index.html"},
    };
    for (const auto& [port, address] : cases) {
        WebServerAddress::use(quint16(port.toUInt()));
        EXPECT_EQ(WebPages::WebAddress(QStringLiteral("/help/index.html")), address);
    }
    // The port was set through WebServerAddress, which TearDown does not reset by a call of its
    // own.
    WebServerAddress::forget();
}

TEST_F(WebPagesTest, OpenWebPageWritesAViewingPageAndOpensIt)
{
    QString written;
    ownAdsServices().WriteFramePage = [&](const QString& text, const QString&, FramePageKind kind) {
        EXPECT_EQ(kind, FramePageKind::WebAddress);
        written = text;
    };
    // The page is opened from whatever file this names, so the check on the recorder looks for
    // index1.html again.
    ownAdsServices().CurrentPageFile = [] {
        return ProgramFolder::file(QStringLiteral("index1.html"));
    };
    ShellOpen::Recorder recorder;
    WebPages::OpenWebPage(QStringLiteral("/help/index.html"), false);
    EXPECT_TRUE(written.endsWith(QStringLiteral("/help/index.html")));
    EXPECT_TRUE(written.startsWith(QStringLiteral("http://")));
    ASSERT_EQ(recorder.opened().size(), 1);
    EXPECT_TRUE(recorder.opened().first().toLocalFile().endsWith(QStringLiteral("index1.html")));
}

TEST_F(WebPagesTest, ToolbarPageGetsThePalettesColours)
{
    QStringList colours;
    QString path;
    ownAdsServices().WriteToolbarHtml = [&](const QString& at, const QString& face,
                                            const QString& lightened, const QString& light,
                                            const QString& dark, const QString& text) {
        path = at;
        colours = {face, lightened, light, dark, text};
    };
    QPalette palette;
    palette.setColor(QPalette::Button, QColor(236, 233, 216));
    palette.setColor(QPalette::Light, QColor(255, 255, 255));
    palette.setColor(QPalette::Dark, QColor(10, 11, 12));
    palette.setColor(QPalette::ButtonText, QColor(0, 0, 0));
    WebPages::WriteToolbarPage(palette);
    EXPECT_TRUE(path.endsWith(QStringLiteral("/common/toolbar.html")));
    // The second colour is the face lightened: each part grows by 25 and stops at 255, so 236,
    // 233, 216 becomes 255, 255, 241, or #FFFFF1. The other four are the palette's colours
    // unchanged.
    EXPECT_EQ(colours, (QStringList{"#ECE9D8", "#FFFFF1", "#FFFFFF", "#0A0B0C", "#000000"}));
}

namespace {

// The CRC-32 that PNG uses, computed bit by bit with the lowest bit first: it starts from all ones
// and is inverted at the end.
quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        // Without the cast a byte of 128 or more could be sign-extended and disturb the upper 24
        // bits.
        crc ^= quint8(byte);
        // The subtraction gives all ones when the lowest bit is 1 and zero when it is 0, so the
        // polynomial is applied only when a 1 is shifted out.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

} // namespace

TEST_F(WebPagesTest, ABannerClaimingAHugeImageIsNeverDecoded)
{
    QImage image(1, 1, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // The header chunk (its type at 12, data 16..28, checksum 29..32) made to claim
    // 60000 x 60000 pixels, with a correct checksum.
    const QByteArray huge = QByteArray::fromHex("0000EA600000EA60");
    // Width and height are four bytes each, highest byte first, and 0xEA60 is 60000. Eight bytes
    // replace eight, so the later offsets still hold.
    png.replace(16, 8, huge);
    // The checksum covers the 4 bytes of the type and the 13 of the data, 17 in all, but not the
    // length in front. With a wrong one the picture could be refused for that reason and the size
    // would go untested.
    const quint32 crc = crc32(png.mid(12, 17));
    for (int i = 0; i < 4; ++i)
        png[29 + i] = char(crc >> (24 - 8 * i));
    FlashMovie flash(QStringLiteral("ShockwaveFlash1"));
    flash.setMovieData(QStringLiteral("http://banners/bz2.swf"), png);
    EXPECT_TRUE(flash.image().isNull());
    EXPECT_EQ(flash.colour(), flash.palette().color(QPalette::Button));

    // Whole, well-formed pictures that the image library would decode, one side too long.
    for (const QSize size : {QSize(4097, 2), QSize(2, 4097)}) {
        // 4097 x 2 is only 8194 pixels, so the length of a side has to cause the refusal and not
        // the area.
        QImage wide(size, QImage::Format_RGB32);
        wide.fill(Qt::blue);
        QByteArray bytes;
        QBuffer wideBuffer(&bytes);
        wideBuffer.open(QIODevice::WriteOnly);
        // If saving failed, the empty data would give no image either and the test would pass
        // without testing anything.
        ASSERT_TRUE(wide.save(&wideBuffer, "PNG"));
        flash.setMovieData(QStringLiteral("http://banners/bz3.swf"), bytes);
        EXPECT_TRUE(flash.image().isNull()) << size.width() << " x " << size.height();
    }
}

namespace {

QByteArray pngOf(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    return Screenshot::pngBytes(image);
}

} // namespace

TEST_F(WebPagesTest, ABannerIsNotWaitedForAndOneThatFailsSaysNothing)
{
    FakeWebServer web;
    ASSERT_TRUE(web.start());
    web.setFile("/banners/bz0.swf", pngOf(QSize(4, 3)));
    web.setBehaviour(FakeWebServer::Behaviour::Silent, "/banners/bz1.swf");
    web.setBehaviour(FakeWebServer::Behaviour::NotFound, "/banners/bz2.swf");
    // This banner needs a file as well as a behaviour, so that there is an answer to cut off.
    web.setFile("/banners/bz3.swf", pngOf(QSize(40, 30)));
    web.setBehaviour(FakeWebServer::Behaviour::CutOff, "/banners/bz3.swf");
    ServerGlobals& g = serverGlobals();
    g.WorkingOnline = true;
    g.BannerServer = QStringLiteral("127.0.0.1:%1").arg(web.port());
    g.BannerPath = QStringLiteral("/banners/");
    QStringList statusTexts;
    SetStatusPanelWriter([&](int, const QString& text) { statusTexts << text; });
    FlashMovie flash(QStringLiteral("ShockwaveFlash1"));

    // A banner host that never answers: the call returns before the host has even been
    // asked, and the area shows its plain panel meanwhile.
    WebPages::PlayBanner(flash, WebPages::BannerAddress(1));
    EXPECT_TRUE(web.requests().isEmpty());
    EXPECT_TRUE(flash.image().isNull());
    // Once the request has arrived, the unanswered banner is known to be under way when the next
    // one replaces it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return web.requests().size() == 1; }, 10000));

    // The next banner replaces it and shows when it has come whole.
    WebPages::PlayBanner(flash, WebPages::BannerAddress(0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !flash.image().isNull(); }, 10000));
    EXPECT_EQ(flash.image().size(), QSize(4, 3));
    EXPECT_EQ(flash.Movie(), WebPages::BannerAddress(0));

    // An error page and an answer cut off: the plain panel, and not a word.
    for (const int n : {2, 3}) {
        // The image cannot show when the attempt is over, since for banner 3 it is already null
        // from banner 2. The address reported by the control can.
        WebPages::PlayBanner(flash, WebPages::BannerAddress(n));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return flash.Movie() == WebPages::BannerAddress(n); }, 10000))
            << n;
        EXPECT_TRUE(flash.image().isNull()) << n;
        EXPECT_EQ(flash.colour(), flash.palette().color(QPalette::Button)) << n;
    }
    EXPECT_TRUE(statusTexts.isEmpty()) << statusTexts.join(" | ").toStdString();
    // The writer refers to the local list, so it is taken out before the list goes away.
    SetStatusPanelWriter(nullptr);
}
