// A save that fails while the user works in the main window: its message comes to the front,
// stays above the main window when the user goes back there, and is read and closed with
// the keyboard.

#include "DesktopProbe.h"
#include "foundation/DataFileReports.h"
#include "foundation/MsgBoxForm.h"
#include "foundation/ShowStatus.h"
#include "foundation/StayingNotice.h"

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

using namespace DesktopProbe;

TEST(SaveFailureNotice, ComesToTheFrontStaysAboveTheMainWindowAndClosesWithReturn)
{
    DataFileReports::Reset();
    QWidget frame;
    frame.setWindowTitle(QStringLiteral("Bazvin"));
    auto* box = new QLineEdit(&frame);
    (new QVBoxLayout(&frame))->addWidget(box);
    frame.resize(900, 700);
    frame.show();
    ASSERT_TRUE(waitUntil([&] { return isReadyForInput(&frame); }))
        << describe(frame.winId()).toStdString();

    const QString listings = QStringLiteral("/home/sam/.local/share/bazvin/listings.dat");
    DataFileReports::SaveOutcome(listings, false, QStringLiteral("No space left on device"),
                                 [] { return false; });
    const QPointer<MsgBoxForm> notice = OpenStayingNotice();
    ASSERT_TRUE(notice);
    ASSERT_TRUE(waitUntil([&] { return notice && isReadyForInput(notice); }))
        << describe(notice->winId()).toStdString();
    EXPECT_TRUE(hasNetWmState(notice->winId(), QStringLiteral("_NET_WM_STATE_ABOVE")));
    saveScreen(QStringLiteral("save-failure-notice"));

    // The next routine status text and a click back into the main window leave it on screen,
    // above the main window.
    ShowStatus(QStringLiteral("Posting: Bike on the server. Waiting for response."));
    requestActivation(frame.winId());
    ASSERT_TRUE(waitUntil([&] { return isShownInFront(frame.winId()); }));
    ASSERT_TRUE(notice);
    EXPECT_TRUE(isViewable(notice->winId()));
    EXPECT_TRUE(hasNetWmState(notice->winId(), QStringLiteral("_NET_WM_STATE_ABOVE")));

    // Back to it as a keyboard user goes, read, and Return closes it.
    requestActivation(notice->winId());
    ASSERT_TRUE(waitUntil([&] { return notice && isReadyForInput(notice); }));
    ASSERT_TRUE(pressKeys(QStringLiteral("Return")));
    EXPECT_TRUE(waitUntil([&] { return !notice; })) << "the message is still open";
    EXPECT_EQ(OpenStayingNotice(), nullptr);
    DataFileReports::Reset();
}
