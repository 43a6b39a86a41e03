/*
 * Tests the small windows around the main frame: where the corner popup sits, how popup and splash
 * close, and what the recommend command writes, opens and minimises. The position and the
 * invitation text are checked as plain functions with fixed values. The windows are really shown,
 * clicked and grabbed. The recommend test replaces the frame, the last ad's title and the link
 * opener, so the whole command can run without starting a mail program.
 */
#include "foundation/WindowHelpers.h"
#include "mainwindow/OwnAdsServices.h"
#include "mainwindow/ShellServices.h"
#include "platform/ShellOpen.h"
#include "server/ServerGlobals.h"
#include "server/StartupConfig.h"
#include "shell/CornerPopup.h"
#include "shell/RecommendToFriend.h"
#include "shell/SplashScreen.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QTest>

TEST(CornerPopup, SitsAtTheRightEdgeAboveTheWorkAreasBottom)
{
    // The horizontal place comes from the screen and the vertical one from the work area. With the
    // bar at the bottom, x is 1280 - 200 = 1080 and y is 984 - 300 = 684. With it at the top, the
    // work area ends at 40 + 984 = 1024, so y is 724. On the second screen, x is 1280 + 1920 - 200
    // = 3000.
    const QRect screen(0, 0, 1280, 1024);
    const QSize size(200, 300);
    struct Case
    {
        const char* taskbar;
        QRect workArea;
        QPoint at;
    } const cases[] = {
        {"bottom", QRect(0, 0, 1280, 984), QPoint(1080, 684)},
        {"right", QRect(0, 0, 1200, 1024), QPoint(1080, 724)}, // still the screen's edge
        {"top", QRect(0, 40, 1280, 984), QPoint(1080, 724)},
        {"left", QRect(80, 0, 1200, 1024), QPoint(1080, 724)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CornerPopupPosition(c.workArea, screen, size), c.at) << c.taskbar;
    // A second screen to the right of the first.
    EXPECT_EQ(CornerPopupPosition(QRect(1280, 0, 1920, 1040), QRect(1280, 0, 1920, 1080), size),
              QPoint(3000, 740));
}

TEST(CornerPopup, ShowsAtItsSizeAndHidesOnAClick)
{
    CornerPopup* popup = cornerPopup();
    popup->show();
    // The expected size goes through the same twips conversion as the form's measures, so the test
    // does not depend on the display's resolution.
    EXPECT_EQ(popup->size(), QSize(TwipsToPixelsX(3000), TwipsToPixelsY(4500)));
    const QImage shot = popup->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    // Pictures are written only when the variable names a folder; an ordinary run leaves no files.
    if (const QByteArray dir = qgetenv("BAZVIN_SCREENSHOTS"); !dir.isEmpty())
        shot.save(QDir(QString::fromLocal8Bit(dir)).filePath("CornerPopup.png"));
    QTest::mouseClick(popup, Qt::LeftButton);
    EXPECT_FALSE(popup->isVisible());
    // Shown a second time so that HideCornerPopup has a visible window to hide.
    popup->show();
    HideCornerPopup();
    EXPECT_FALSE(popup->isVisible());
}

TEST(SplashScreen, ShowsTheVersionAsPlainTextAndClosesOnAKey)
{
    QWidget frame;
    auto* splash = new SplashScreen(&frame);
    splash->show();
    EXPECT_EQ(splash->lblVersion->text(), "Version " + OwnVersionText());
    // As plain text, a version containing markup characters is shown literally and not rendered.
    EXPECT_EQ(splash->lblVersion->textFormat(), Qt::PlainText);
    // Two line breaks, so the information text has three lines.
    EXPECT_EQ(splash->lblInfo->text().count("\r\n"), 2);
    EXPECT_EQ(splash->size(), QSize(TwipsToPixelsX(5970), TwipsToPixelsY(3840)));
    QImage shot = splash->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    if (const QByteArray dir = qgetenv("BAZVIN_SCREENSHOTS"); !dir.isEmpty())
        shot.save(QDir(QString::fromLocal8Bit(dir)).filePath("SplashScreen.png"));
    // Everything read from the splash comes before this key press, which closes it.
    QTest::keyClick(splash, Qt::Key_Space);
    EXPECT_TRUE(frame.isVisible()); // closing the splash shows the frame
}

TEST(Recommend, InvitationTextWithAndWithoutTheAd)
{
    const QString head =
        "Hi! \r\n\r\nI thought you might be interested in a new program I just installed.  It's "
        "a peer-to-peer application called Bazvin that you can use to buy or sell virtually "
        "anything.  Bazvin is easy and fun, and best of all it's absolutely free!\r\n\r\nCheck "
        "it out at http://site\r\n\r\nMy username on BAZVIN is 'ann'.";
    // The title and description are passed here too, and must not show up while the ad is switched
    // off.
    EXPECT_EQ(InvitationText("http://site", "ann", false, "t", "d"), head);
    EXPECT_EQ(InvitationText("http://site", "ann", true, "Bike", "red"),
              head + "\r\nI just placed an ad: 'Bike' - red");
    // No ad placed in this run: two apostrophes with nothing between them.
    EXPECT_EQ(InvitationText("http://site", "ann", true, "", ""),
              head + "\r\nI just placed an ad: '' - ");
    // The address part is empty, so the user picks the recipient; the blanks in the subject are
    // written as %20.
    EXPECT_EQ(RecommendMailLink(), "mailto:?SUBJECT=Check%20out%20BAZVIN!");
}

TEST(Recommend, ClipboardMailLinkPopupAndTheBannerGuard)
{
    resetOwnAdsServices();
    resetShellServices();
    resetServerGlobals();
    serverGlobals().OwnUserName = "ann";
    // Only the title is supplied, so the check below stops after the dash and leaves the
    // description open.
    ownAdsServices().LastAdTitle = [] { return QString("Bike"); };
    QWidget frame;
    frame.show();
    shellServices().FrameWindow = [&]() -> QWidget* { return &frame; };
    // A known text beforehand shows that the command replaces the clipboard's content and does not
    // append to it.
    QApplication::clipboard()->setText("previous");

    ShellOpen::Recorder recorder;
    BannerCommand("btnRecommend2", "up");
    EXPECT_TRUE(QApplication::clipboard()->text().contains("I just placed an ad: 'Bike' - "));
    EXPECT_FALSE(QApplication::clipboard()->text().contains("previous"));
    EXPECT_TRUE(frame.isMinimized());
    ASSERT_EQ(recorder.opened().size(), 1);
    // Compared in encoded form, because a decoded address would show blanks where the link needs
    // %20.
    EXPECT_EQ(recorder.opened().at(0).toEncoded(), "mailto:?SUBJECT=Check%20out%20BAZVIN!");
    EXPECT_TRUE(cornerPopup()->isVisible());
    cornerPopup()->hide();

    BannerCommand("btnRecommend", "down"); // other arguments: nothing
    BannerCommand("other", "up");
    EXPECT_EQ(recorder.opened().size(), 1);
    // This button sends the invitation without the ad, unlike btnRecommend2 above.
    BannerCommand("btnRecommend", "up");
    EXPECT_FALSE(QApplication::clipboard()->text().contains("placed an ad"));
    EXPECT_EQ(recorder.opened().size(), 2);
    cornerPopup()->hide();

    // A second banner click while the first command still runs is ignored: the mail link
    // is opened once.
    int opened = 0;
    // The opener runs inside the first command, so its nested call arrives while that one is still
    // busy. It nests on the first call only: without the guard the count would reach 2 and the
    // test would fail instead of recursing without end.
    ShellOpen::setOpener([&opened](const QUrl&) {
        if (++opened == 1)
            BannerCommand("btnRecommend", "up");
        return true;
    });
    BannerCommand("btnRecommend", "up");
    // The opener refers to the local counter and must be removed before the test ends.
    ShellOpen::setOpener(nullptr);
    EXPECT_EQ(opened, 1);
    cornerPopup()->hide();
    resetShellServices();
    resetOwnAdsServices();
}
