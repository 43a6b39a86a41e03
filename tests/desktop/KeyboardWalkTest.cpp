// A person who uses the keyboard alone, never the pointer, through the program as it runs on
// the desktop: search the marketplace, fetch and view another seller's ad, save it, ask the
// seller for a chat, open Settings and leave it, save it, place an ad of one's own with the
// wizard, then withdraw it and make it active again. Each step is checked by what it leaves
// behind: the marketplace's requests and listings, the seller's connections, the program
// folder's files, the settings, the pages handed to the desktop to open and the windows the
// window manager shows.

#include "DesktopProbe.h"
#include "foundation/Literals.h"
#include "foundation/Reg.h"
#include "foundation/TextUtils.h"
#include "peer/EndToEndBus.h"
#include "ProgramOnDesktop.h"
#include "server/ServerGlobals.h"
#include "support/FreeListenPort.h"
#include "transfers/TransferManager.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace DesktopProbe;

namespace {

constexpr int kStepMs = 30000;

// Another user, "bob", whose machine serves his ad "Road bike" through the real upload
// program, on a bus of its own so that the program under test never meets his components,
// with settings of his own (his listening port), which this test process reads from now on.
class Seller
{
public:
    Seller() : m_previousConfig(qgetenv("XDG_CONFIG_HOME")) {}
    ~Seller()
    {
        m_manager.reset();
        qputenv("XDG_CONFIG_HOME", m_previousConfig);
    }

    // Listens on `port`.
    bool start(quint16 port)
    {
        if (!m_bus.Register(QStringLiteral(BAZVIN_DL)) ||
            !m_bus.Register(QStringLiteral(BAZVIN_UL)) || !m_bus.Start())
            return false;
        const QString shared = m_bus.Scratch() + QStringLiteral("/bob-ads/");
        if (!QDir().mkpath(shared + QStringLiteral("Road bike")))
            return false;
        QFile page(shared + QStringLiteral("Road bike/index.html"));
        if (!page.open(QIODevice::WriteOnly))
            return false;
        page.write("<html>Road bike, barely used</html>");
        page.close();

        qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
        Reg::SaveTextSetting(TextUtils::PlainText(Literals::SettingListenPort),
                             QString::number(port));
        m_manager = std::make_unique<TransferManager>(m_bus.Connection(), m_downloads, m_uploads);
        m_manager->SetSharedRoot(shared);
        m_manager->RestartListener();
        return serverGlobals().ListenPortText == QString::number(port);
    }

    // His listing on the marketplace (the fields of a post), reachable at his port.
    QList<QByteArray> listing() const
    {
        return QByteArray("Road bike|Sports|Bikes|Road|120|1|0|each|Barely used|TORONTO|ON|"
                          "Canada||bob||05MAR2026|127.0.0.1|")
            .append(serverGlobals().ListenPortText.toLatin1())
            .split('|');
    }

    // The connections his listener has taken from buyers (a fetch, a chat request), each a
    // row of his uploads grid with its start time.
    int connections() const
    {
        int taken = 0;
        for (int row = 1; row < m_uploads.Rows(); ++row)
            taken += !m_uploads.TextMatrix(row, 6).isEmpty();
        return taken;
    }

private:
    QByteArray m_previousConfig;
    QTemporaryDir m_config;
    EndToEndBus m_bus;
    MemoryTransferGrid m_downloads;
    MemoryTransferGrid m_uploads;
    std::unique_ptr<TransferManager> m_manager;
};

class KeyboardWalk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(available()) << "not on the test desktop";
        ASSERT_TRUE(program.ready());
        const quint16 port = TestPorts::FreeListenPort();
        ASSERT_NE(port, 0);
        ASSERT_TRUE(seller.start(port));
        program.market().addListing(seller.listing());
    }

    // The program's window titled `prefix`..., shown by the window manager; 0 when none.
    WId shownWindow(const QString& prefix)
    {
        for (WId window : clientWindows())
            if (pid(window) == program.first().processId() && title(window).startsWith(prefix) &&
                isViewable(window))
                return window;
        return 0;
    }

    // The window is in front with the keyboard's focus, and the program has taken that in.
    static bool readyForKeys(WId window)
    {
        return waitUntil([&] { return isShownInFront(window) && inputFocus() == window; },
                         kStepMs) &&
               answersPing(window, kStepMs);
    }

    // Presses the keys once the window is ready for them; false when it never became so.
    static bool keysTo(WId window, const QStringList& keys)
    {
        if (!readyForKeys(window))
            return false;
        for (const QString& key : keys)
            if (!pressKeys(key))
                return false;
        return true;
    }

    static bool typeTo(WId window, const QString& text)
    {
        return readyForKeys(window) && typeText(text);
    }

    // The marketplace has heard `code` since request number `since`, and the session that
    // carried it has ended: the program has taken in every answer.
    bool marketHeard(int code, qsizetype since = 0)
    {
        return waitUntil(
            [&] {
                const QList<int> codes = program.market().receivedCodes();
                const qsizetype at = codes.indexOf(code, since);
                return at >= 0 && codes.indexOf(12, at) > at;
            },
            kStepMs);
    }

    bool listed(const QByteArray& user, const QByteArray& title)
    {
        for (const FakeMarketServer::Listing& listing : program.market().listings())
            if (listing.user() == user && listing.title() == title)
                return true;
        return false;
    }

    bool exists(const QString& relative) const
    {
        return QFile::exists(QDir(program.home()).filePath(relative));
    }

    QString storedSetting(const char* scrambledKey) const
    {
        return program.setting(TextUtils::PlainText(scrambledKey));
    }

    ProgramOnDesktop program;
    Seller seller;
};

} // namespace

TEST_F(KeyboardWalk, SearchFetchSaveChatSettingsWizardAndMakeActiveWithKeysAlone)
{
    program.start();
    WId frame = 0;
    ASSERT_TRUE(waitUntil(
        [&] { return (frame = program.frameWindow()) != 0 && program.asked("/banners/"); }, 60000));
    ASSERT_TRUE(waitUntil([&] { return isShownInFront(frame); }, kStepMs))
        << describe(frame).toStdString();

    {
        SCOPED_TRACE("search: Alt+K to the keywords, Return searches");
        const qsizetype before = program.market().receivedCodes().size();
        ASSERT_TRUE(keysTo(frame, {"Alt+k"}));
        ASSERT_TRUE(typeTo(frame, QStringLiteral("bike")));
        ASSERT_TRUE(keysTo(frame, {"Return"}));
        ASSERT_TRUE(marketHeard(0, before));
        saveScreen(QStringLiteral("walk-1-search"));
    }
    {
        SCOPED_TRACE("fetch and view: Alt+R to the results, Return");
        ASSERT_TRUE(keysTo(frame, {"Alt+r", "Return"}));
        EXPECT_TRUE(
            waitUntil([&] { return exists("download/bob/Road bike/index.html"); }, kStepMs));
        ASSERT_TRUE(waitUntil([&] { return program.opened().size() == 1; }, kStepMs));
        EXPECT_TRUE(program.opened().back().startsWith("file://"))
            << program.opened().back().toStdString();
        saveScreen(QStringLiteral("walk-2-fetched"));
    }
    {
        SCOPED_TRACE("view again: Alt+N to the current ads, Return");
        ASSERT_TRUE(keysTo(frame, {"Alt+n", "Return"}));
        EXPECT_TRUE(waitUntil([&] { return program.opened().size() == 2; }, kStepMs));
    }
    {
        SCOPED_TRACE("Save Ad: Alt+D");
        ASSERT_TRUE(keysTo(frame, {"Alt+d"}));
        EXPECT_TRUE(waitUntil([&] { return exists("saved/bob/Road bike/index.html"); }, kStepMs));
        EXPECT_FALSE(exists("download/bob/Road bike"));
    }
    {
        SCOPED_TRACE("Chat with user: the results' menu from the Menu key, its third item");
        // The fetch was the seller's first connection; the chat request is the next.
        ASSERT_EQ(seller.connections(), 1);
        ASSERT_TRUE(keysTo(frame, {"Alt+r", "Menu", "Down", "Down", "Down", "Return"}));
        EXPECT_TRUE(waitUntil([&] { return seller.connections() == 2; }, kStepMs));
        saveScreen(QStringLiteral("walk-3-chat"));
    }
    {
        SCOPED_TRACE("Settings: F3, Escape saves nothing; from the Traffic tab, F3, Alt+S saves");
        ASSERT_TRUE(storedSetting(Literals::SettingMaxTransfers).isEmpty());
        ASSERT_TRUE(keysTo(frame, {"F3"}));
        WId settings = 0;
        ASSERT_TRUE(waitUntil([&] { return (settings = shownWindow("Settings")) != 0; }, kStepMs));
        saveScreen(QStringLiteral("walk-4-settings"));
        ASSERT_TRUE(keysTo(settings, {"Escape"}));
        ASSERT_TRUE(waitUntil([&] { return shownWindow("Settings") == 0; }, kStepMs));
        EXPECT_TRUE(storedSetting(Literals::SettingMaxTransfers).isEmpty());

        // Opened from the Traffic tab, the dialog shows its Traffic page, where "&Save" has
        // its access key to itself ("&Seller Type" shares it on the first page).
        ASSERT_TRUE(keysTo(frame, {"F8", "F3"}));
        ASSERT_TRUE(waitUntil([&] { return (settings = shownWindow("Settings")) != 0; }, kStepMs));
        ASSERT_TRUE(keysTo(settings, {"Alt+s"}));
        ASSERT_TRUE(waitUntil([&] { return shownWindow("Settings") == 0; }, kStepMs));
        EXPECT_EQ(storedSetting(Literals::SettingMaxTransfers), QStringLiteral("5"));
    }
    {
        SCOPED_TRACE("the fetched ad from the Traffic tab: Alt+D to the downloads, Return");
        ASSERT_TRUE(keysTo(frame, {"Alt+d", "Return"}));
        EXPECT_TRUE(waitUntil([&] { return program.opened().size() == 3; }, kStepMs));
    }
    {
        SCOPED_TRACE("the wizard: Sell tab, Tools > New Ad, the fields by Tab, Finish");
        const qsizetype before = program.market().receivedCodes().size();
        // "New Ad" heads the Tools menu while the Sell tab is shown.
        ASSERT_TRUE(keysTo(frame, {"F7", "Alt+t", "Return"}));
        WId wizard = 0;
        ASSERT_TRUE(waitUntil([&] { return (wizard = shownWindow("Creating")) != 0; }, kStepMs));
        // The wizard's buttons are pressed with Space where keys follow at once: an access
        // key clicks its button a moment later, when typing has gone on. Step 0 holds the
        // e-mail address of the account; Shift+Tab goes round to "Next", the title follows.
        ASSERT_TRUE(keysTo(wizard, {"Shift+Tab", "space"}));
        ASSERT_TRUE(typeTo(wizard, QStringLiteral("Blue-bike")));
        ASSERT_TRUE(keysTo(wizard, {"Tab"}));
        ASSERT_TRUE(typeTo(wizard, QStringLiteral("Light frame")));
        // The first category by the arrow, then round to "Next" again, and the description.
        ASSERT_TRUE(
            keysTo(wizard, {"Tab", "Down", "Shift+Tab", "Shift+Tab", "Shift+Tab", "space"}));
        ASSERT_TRUE(typeTo(wizard, QStringLiteral("Fast and light")));
        saveScreen(QStringLiteral("walk-5-wizard-details"));
        // Tab leaves the description for the buttons: Help, Cancel, Back, Next, Finish.
        ASSERT_TRUE(keysTo(wizard, {"Tab", "Tab", "Tab", "Tab", "Tab", "space"}));
        ASSERT_TRUE(waitUntil([&] { return shownWindow("Creating") == 0; }, kStepMs));
        QFile page(QDir(program.home()).filePath("user/my_ads/Blue-bike/index.html"));
        ASSERT_TRUE(waitUntil([&] { return page.exists(); }, kStepMs));
        ASSERT_TRUE(page.open(QIODevice::ReadOnly));
        EXPECT_TRUE(page.readAll().contains("Fast and light"));
        ASSERT_TRUE(marketHeard(3, before));
        EXPECT_TRUE(listed("buyer", "Blue-bike"));
    }
    {
        SCOPED_TRACE("Make Inactive: Alt+V to the active ads, Return");
        const qsizetype before = program.market().receivedCodes().size();
        ASSERT_TRUE(keysTo(frame, {"Alt+v", "Down", "Return"}));
        ASSERT_TRUE(marketHeard(15, before));
        EXPECT_FALSE(listed("buyer", "Blue-bike"));
        saveScreen(QStringLiteral("walk-6-inactive"));
    }
    {
        SCOPED_TRACE("Make Active: Alt+N to the inactive ads, its menu from the Menu key");
        const qsizetype before = program.market().receivedCodes().size();
        ASSERT_TRUE(keysTo(frame, {"Alt+n", "Down", "Menu", "Down", "Return"}));
        ASSERT_TRUE(marketHeard(3, before));
        EXPECT_TRUE(listed("buyer", "Blue-bike"));
        saveScreen(QStringLiteral("walk-7-active"));
    }
    EXPECT_EQ(program.first().state(), QProcess::Running);
}
