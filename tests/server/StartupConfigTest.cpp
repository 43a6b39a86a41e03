/*
 * Takes the start-up configuration from page text to program settings: the wrapper is cut off,
 * keys are read in a fixed order, and each value is converted, replaced, ignored or allowed to end
 * the reading. Tests of the reading put marker values into the shared server globals, apply a fake
 * configuration that logs its reads, and tell from both how far it came. The globals outlive a
 * case, so they are marked anew each time. The last test instead fetches a page from a local web
 * server.
 */
#include "server/StartupConfig.h"

#include "foundation/Reg.h"
#include "platform/ProgramFolder.h"
#include "platform/Questions.h"
#include "platform/ShellOpen.h"
#include "ScopedSettingsFolder.h"
#include "server/Http.h"
#include "server/ServerGlobals.h"
#include "server/WebLiterals.h"
#include "support/FakeWebServer.h"
#include "support/ScopedProgramFolder.h"
#include "support/WebServerAddress.h"

#include <gtest/gtest.h>
#include <QDate>
#include <QFile>
#include <QMap>

namespace {

using Values = QMap<QString, QString>; // "SECTION/key" -> value

// A configuration whose reads are recorded in order.
struct FakeConfig
{
    Values values;
    QStringList reads;

    // The returned reader points back to this object, which must therefore stay in place and
    // outlive it. A key missing from the map reads as an empty string, just like a key with an
    // empty value.
    ConfigValueReader reader()
    {
        return [this](const QString& section, const QString& key) {
            reads << section + '/' + key;
            return values.value(section + '/' + key);
        };
    }
};

// Every key holds a value that lets the reading go on, so a test that changes one key can put the
// outcome down to it. Version 0.1.0 asks no upgrade question by itself.
Values completeConfig()
{
    return {
        {"CLIENT/ip", "81.2.3.4"},
        {"CLIENT/version", "0.1.0"},
        {"CLIENT/upgrade", "Get it now"},
        {"CLIENT/firewall", "True"},
        {"SERVER/ip", "10.1.1.1"},
        {"SERVER/port", "9100"},
        {"SERVER/idle", "30"},
        {"CLIENT/bSvr", "banners.test"},
        {"CLIENT/bPath", "/b/"},
        {"CLIENT/bNum", "12"},
        {"CLIENT/categories", "05-MAR-2024"},
    };
}

// Values that show which variables the reading did not reach.
void markGlobals()
{
    resetServerGlobals();
    ServerGlobals& g = serverGlobals();
    g.OwnAddress = "192.168.1.5";
    g.ServerHost = "old-host";
    g.ServerPort = 1;
    g.IdleIntervalCap = 59;
    g.BannerServer = "old-banners";
    g.BannerPath = "/old/";
    g.BannerCount = -1;
    g.ReferenceUpdateNeeded = false;
}

} // namespace

TEST(StartupConfig, WrapperCut)
{
    // The tags are matched by case. In the upper-case page neither is found, so the text is kept
    // from its 14th character: the 12 tag characters and the carriage return go, while the line
    // feed and the end tags stay. A page with nothing between the tags gives an empty text.
    const std::pair<QByteArray, QByteArray> cases[] = {
        {"<Html><body>\r\n[CLIENT]\r\nip=1.2.3.4\r\n</body></html>\r\n", "[CLIENT]\r\nip=1.2.3.4"},
        {"junk<Html><body>\r\nA\r\n</body></html>", "A"},
        // Without the start tag the page is used from its 14th character on.
        {"0123456789ABC[CLIENT]\r\n</body></html>", "[CLIENT]"},
        {"<Html><body>\r\nno end tag", "no end tag"},
        {"<HTML><BODY>\r\nX\r\n</BODY></HTML>", "\nX\r\n</BODY></HTML>"},
        {"<Html><body>\r\n</body></html>", ""},
        {"", ""},
    };
    for (const auto& [page, ini] : cases)
        EXPECT_EQ(CutConfigWrapper(page), ini) << page.constData();
}

TEST(StartupConfig, VersionComparedCodeByCode)
{
    // The middle codes are compared as numbers, 10 over 9; compared as text, "1.10.0" would sort
    // before "1.9.0" and the upgrade would be missed. Equal versions are not newer.
    EXPECT_TRUE(IsNewerVersion("1.9.0", "1.10.0"));
    EXPECT_FALSE(IsNewerVersion("1.10.0", "1.9.0"));
    EXPECT_FALSE(IsNewerVersion("1.9.0", "1.9.0"));
    EXPECT_TRUE(IsNewerVersion("2.0.0", "1.99.99"));
}

TEST(StartupConfig, CompleteConfigurationInKeyOrder)
{
    markGlobals();
    FakeConfig config{completeConfig(), {}};
    config.values["CLIENT/version"] = "9.0.0";
    Questions::ScriptedAnswers answers({Questions::No});
    ApplyStartupConfig(config.reader(), "1.2.3", "01-JAN-2024");

    // Comparing the whole list also catches a key read twice or one read too many, not just a
    // wrong order.
    EXPECT_EQ(config.reads,
              QStringList({"CLIENT/ip", "CLIENT/version", "CLIENT/upgrade", "CLIENT/firewall",
                           "SERVER/ip", "SERVER/port", "SERVER/idle", "CLIENT/bSvr", "CLIENT/bPath",
                           "CLIENT/bNum", "CLIENT/categories"}));
    ASSERT_EQ(answers.asked().size(), 1);
    EXPECT_EQ(answers.asked()[0].text, "Get it now");
    EXPECT_EQ(answers.asked()[0].title,
              "A newer version of Bazvin is available. Do you wish to upgrade?");
    const ServerGlobals& g = serverGlobals();
    EXPECT_EQ(g.OwnAddress, "81.2.3.4");
    EXPECT_EQ(g.LocalAddress, "192.168.1.5");
    EXPECT_TRUE(g.UseWebSelfTest);
    EXPECT_EQ(g.ServerHost, "10.1.1.1");
    EXPECT_EQ(g.ServerPort, 9100);
    EXPECT_EQ(g.IdleIntervalCap, 30);
    EXPECT_EQ(g.BannerServer, "banners.test");
    EXPECT_EQ(g.BannerPath, "/b/");
    EXPECT_EQ(g.BannerCount, 12);
    EXPECT_TRUE(g.ReferenceUpdateNeeded);
}

TEST(StartupConfig, UpgradeOfferedOnlyForANewerVersionWithAText)
{
    struct Case
    {
        const char* version;
        const char* upgrade;
        bool asked;
    };
    // Both conditions are needed: the second row has a newer version but no text, while the equal,
    // empty and older versions ask nothing even with a text.
    const Case cases[] = {
        {"9.0.0", "Get it", true}, {"9.0.0", "", false},    {"0.1.0", "Get it", false},
        {"", "Get it", false},     {"0.0.9", "Get", false},
    };
    for (const Case& c : cases) {
        markGlobals();
        FakeConfig config{completeConfig(), {}};
        config.values["CLIENT/version"] = c.version;
        config.values["CLIENT/upgrade"] = c.upgrade;
        Questions::ScriptedAnswers answers({Questions::No});
        ApplyStartupConfig(config.reader(), "0.1.0", "");
        EXPECT_EQ(answers.asked().size(), c.asked ? 1 : 0) << c.version << c.upgrade;
        EXPECT_EQ(serverGlobals().BannerCount, 12) << "the reading goes on";
    }
}

TEST(StartupConfig, ValuesAndTheStopRule)
{
    struct Case
    {
        const char* key;
        const char* value;
        // What the reading reached: the last variable it set.
        enum Reached
        {
            // The order of these values matters: the checks below use >=, so a later stage needs a
            // larger number. This one lies below 0, which makes all of those checks false.
            NotEvenFirewall = -1,
            Firewall,
            Idle,
            BannerCount,
            Everything
        } reached;
    };
    // Whether a bad value ends the reading depends on its key. An empty or unreadable firewall or
    // bNum stops it; an empty or unreadable idle does not, though 70000 does. With bNum empty, the
    // banner server is already set, but the count stays -1 and CLIENT/categories is not read.
    const Case cases[] = {
        {"CLIENT/firewall", "", Case::NotEvenFirewall},
        {"CLIENT/firewall", "maybe", Case::NotEvenFirewall},
        {"CLIENT/firewall", "1", Case::Everything}, // one character is a value too
        {"CLIENT/firewall", "fALSE", Case::Everything},
        {"SERVER/idle", "70000", Case::Firewall},
        {"SERVER/idle", "abc", Case::Everything},
        {"SERVER/idle", "", Case::Everything},
        {"CLIENT/bNum", "", Case::Idle},
        {"CLIENT/bNum", "x", Case::Idle},
        {"CLIENT/bNum", "7", Case::Everything},
        {"CLIENT/bNum", "2.5", Case::Everything},
    };
    for (const Case& c : cases) {
        markGlobals();
        FakeConfig config{completeConfig(), {}};
        config.values[c.key] = c.value;
        ApplyStartupConfig(config.reader(), "0.1.0", "01-JAN-2024");
        const ServerGlobals& g = serverGlobals();
        const std::string label = std::string(c.key) + "=" + c.value;
        EXPECT_EQ(g.OwnAddress, "81.2.3.4") << label;
        EXPECT_EQ(g.ServerHost != "old-host", c.reached >= Case::Firewall) << label;
        EXPECT_EQ(g.BannerServer != "old-banners", c.reached >= Case::Idle) << label;
        EXPECT_EQ(g.BannerCount != -1, c.reached >= Case::BannerCount) << label;
        EXPECT_EQ(config.reads.contains("CLIENT/categories"), c.reached == Case::Everything)
            << label;
        EXPECT_EQ(g.ReferenceUpdateNeeded, c.reached == Case::Everything) << label;
    }
}

TEST(StartupConfig, ConvertedValues)
{
    struct Case
    {
        const char* key;
        // A QString rather than a char pointer, because some values hold a NUL in the middle and a
        // char pointer would seem to end there.
        QString value;
        std::function<bool(const ServerGlobals&)> holds;
    };
    const QString builtInHost = WebLiterals::builtInServerHost();
    const uint16_t builtInPort = WebLiterals::builtInServerPort().toUShort();
    // An unusable host, port or banner text gives the built-in value, not the mark: ports 12ab and
    // 0 both end as the built-in port. The firewall key takes numbers too, 0 as false and -1 as
    // true.
    const Case cases[] = {
        {"SERVER/ip", "", [&](const ServerGlobals& g) { return g.ServerHost == builtInHost; }},
        {"SERVER/port", "12ab",
         [&](const ServerGlobals& g) { return g.ServerPort == builtInPort; }},
        {"SERVER/port", "0", [&](const ServerGlobals& g) { return g.ServerPort == builtInPort; }},
        {"SERVER/idle", "abc", [](const ServerGlobals& g) { return g.IdleIntervalCap == 59; }},
        {"SERVER/idle", "2.5", [](const ServerGlobals& g) { return g.IdleIntervalCap == 2; }},
        // No interval can be capped at nothing or less.
        {"SERVER/idle", "0", [](const ServerGlobals& g) { return g.IdleIntervalCap == 59; }},
        {"SERVER/idle", "-5", [](const ServerGlobals& g) { return g.IdleIntervalCap == 59; }},
        // A NUL would cut the name short wherever it is used: such a name is refused.
        {"SERVER/ip", QStringLiteral("10.1.1.1\0evil"),
         [&](const ServerGlobals& g) { return g.ServerHost == builtInHost; }},
        {"CLIENT/bSvr", QStringLiteral("banners.test\0evil"),
         [](const ServerGlobals& g) { return g.BannerServer == WebLiterals::webHost(); }},
        {"CLIENT/bPath", QStringLiteral("/b/\0evil"),
         [](const ServerGlobals& g) { return g.BannerPath == WebLiterals::builtInBannerFolder(); }},
        {"CLIENT/bSvr", "",
         [](const ServerGlobals& g) { return g.BannerServer == WebLiterals::webHost(); }},
        {"CLIENT/bPath", "",
         [](const ServerGlobals& g) { return g.BannerPath == WebLiterals::builtInBannerFolder(); }},
        {"CLIENT/firewall", "0", [](const ServerGlobals& g) { return !g.UseWebSelfTest; }},
        {"CLIENT/firewall", "-1", [](const ServerGlobals& g) { return g.UseWebSelfTest; }},
        // Addresses that are no dotted quad leave the recorded one.
        {"CLIENT/ip", "240.0.0.1",
         [](const ServerGlobals& g) { return g.OwnAddress == "192.168.1.5"; }},
        {"CLIENT/ip", "1.2.3",
         [](const ServerGlobals& g) {
             // LocalAddress still being empty shows that the old address is moved there only when
             // the new one is accepted.
             return g.OwnAddress == "192.168.1.5" && g.LocalAddress.isEmpty();
         }},
    };
    for (const Case& c : cases) {
        markGlobals();
        FakeConfig config{completeConfig(), {}};
        config.values[c.key] = c.value;
        ApplyStartupConfig(config.reader(), "0.1.0", "01-JAN-2024");
        // Text from qPrintable ends at a NUL when streamed, so a failing case with one is labelled
        // only by the part before it, such as 10.1.1.1.
        EXPECT_TRUE(c.holds(serverGlobals())) << c.key << "=" << qPrintable(c.value);
    }
}

TEST(StartupConfig, ReferenceUpdateNeeded)
{
    struct Case
    {
        const char* categories;
        const char* stored;
        bool needed;
    };
    // The flag stays false only when both dates can be read and the configured one is no later
    // than the stored one. 3/5/2024 has the month first, so it equals 05-MAR-2024 and needs
    // nothing; 06-MAR-24 is a day later and does.
    const Case cases[] = {
        {"05-MAR-2024", "", true}, // first run
        {"05-MAR-2024", "05-MAR-2024", false},
        {"05-MAR-2024", "04-MAR-2024", true},
        {"05-MAR-2024", "06-MAR-2024", false},
        {"05-mar-2024", "05-MAR-2024", false},
        {"", "05-MAR-2024", true},
        {"soon", "05-MAR-2024", true},
        {"05-MAR-2024", "garbage", true},
        {"2024-03-06", "05-MAR-2024", true},
        {"3/5/2024", "05-MAR-2024", false},
        {"06-MAR-24", "05-MAR-2024", true},
    };
    for (const Case& c : cases) {
        markGlobals();
        FakeConfig config{completeConfig(), {}};
        config.values["CLIENT/categories"] = c.categories;
        ApplyStartupConfig(config.reader(), "0.1.0", c.stored);
        EXPECT_EQ(serverGlobals().ReferenceUpdateNeeded, c.needed)
            << c.categories << " / " << c.stored;
    }
}

TEST(StartupConfig, DatesAsTheConfigurationWritesThem)
{
    // Slashes put the month first, a month name follows the day: 3/5/24 and 05-MAR-24 are the same
    // date. Blanks round the text are dropped, but a sign, a missing year or a fourth part gives a
    // null QDate.
    const std::pair<const char*, QDate> cases[] = {
        {"05-MAR-2024", QDate(2024, 3, 5)},
        {"5-mar-2024", QDate(2024, 3, 5)},
        // Two-digit years: 00 to 29 in this century, 30 to 99 in the last.
        {"05-MAR-24", QDate(2024, 3, 5)},
        {"05-MAR-00", QDate(2000, 3, 5)},
        {"31-DEC-29", QDate(2029, 12, 31)},
        {"01-JAN-30", QDate(1930, 1, 1)},
        {"01-JAN-99", QDate(1999, 1, 1)},
        {"3/5/24", QDate(2024, 3, 5)},
        {"3/5/2024", QDate(2024, 3, 5)},
        {"12/31/95", QDate(1995, 12, 31)},
        // ISO dates, padded or not.
        {"2024-03-06", QDate(2024, 3, 6)},
        {"2024-3-6", QDate(2024, 3, 6)},
        {" 2024-3-06 ", QDate(2024, 3, 6)},
        // No dates.
        {"", QDate()},
        {"soon", QDate()},
        {"32-MAR-2024", QDate()},
        {"05-XYZ-2024", QDate()},
        {"2024-13-01", QDate()},
        {"+3/5/2024", QDate()},
        {"3/5/", QDate()},
        {"05-MAR-2024-1", QDate()},
    };
    for (const auto& [text, date] : cases)
        EXPECT_EQ(ParseConfigDate(text), date) << text;
}

TEST(StartupConfig, EmptyConfigurationChangesNothing)
{
    markGlobals();
    FakeConfig config;
    Questions::ScriptedAnswers answers({});
    // The empty CLIENT/firewall ends the reading before SERVER/ip, so the host keeps its mark; an
    // empty SERVER/ip that is reached would give the built-in host instead. The empty address and
    // version read earlier change and ask nothing.
    ApplyStartupConfig(config.reader(), "0.1.0", "");
    const ServerGlobals& g = serverGlobals();
    EXPECT_EQ(g.OwnAddress, "192.168.1.5");
    EXPECT_EQ(g.ServerHost, "old-host");
    EXPECT_EQ(g.BannerCount, -1);
    EXPECT_FALSE(g.ReferenceUpdateNeeded);
    EXPECT_TRUE(answers.asked().isEmpty());
}

TEST(StartupConfig, UpgradeAnswers)
{
    QStringList pages;
    // The opener keeps a reference to pages, so it has to be taken out before the test returns,
    // which the empty opener set below does.
    SetWebPageOpener([&](const QString& page, bool minimise) {
        pages << page + (minimise ? " minimised" : "");
    });
    {
        Questions::ScriptedAnswers answers({Questions::No, Questions::Yes});
        OfferUpgrade("Get it");
        EXPECT_TRUE(pages.isEmpty());
        OfferUpgrade("Get it");
        EXPECT_EQ(pages, QStringList{WebLiterals::upgradePage()});
        ASSERT_EQ(answers.asked().size(), 2);
        EXPECT_EQ(answers.asked()[1].buttons, QStringList({"Yes", "No"}));
    }
    // Before the main window installs its opener, the browser gets the page's address.
    SetWebPageOpener({});
    ShellOpen::Recorder browser;
    Questions::ScriptedAnswers answers({Questions::Yes});
    OfferUpgrade("Get it");
    ASSERT_EQ(browser.opened().size(), 1);
    EXPECT_EQ(browser.opened()[0].toString(),
              "http://" + WebLiterals::webHost() + WebLiterals::upgradePage());
}

TEST(StartupConfig, OverlargePageIsNotKept)
{
    ScopedSettingsFolder settings;
    ScopedProgramFolder folder;
    FakeWebServer web;
    ASSERT_TRUE(web.start());
    WebServerAddress::use(web.port());
    http::httpState().textLimits = http::kTextLimits;
    resetServerGlobals();
    WriteBuiltInStartupValues();
    // firewall=True has to be there: without it the reading would stop before SERVER/port, and
    // 4242 would not show up whatever the page's size.
    const QByteArray ini = "[CLIENT]\r\nip=1.2.3.4\r\nfirewall=True\r\n[SERVER]\r\nip=127.0.0.1\r\n"
                           "port=4242\r\n";
    const QByteArray path = (WebLiterals::configFolder() + WebLiterals::configFile()).toLatin1();
    const QString temp = ProgramFolder::file("temp.txt");

    // A page read whole into memory is bounded: a megabyte, and not a byte more.
    const QByteArray wrapped = FakeWebServer::wrapStartupConfig(ini + ";");
    // The wrapped length covers wrapper, text and semicolon, so the filler brings the page to
    // 1048577 bytes, one over the limit. If 200 bytes were wrapped, that would take 1048377 filler
    // bytes. The semicolon starts an INI comment, so the filler adds no key.
    web.setStartupConfig(path, ini + ';' + QByteArray(1024 * 1024 - wrapped.size() + 1, 'x'));
    Questions::ScriptedAnswers answers({});
    FetchStartupConfig();
    EXPECT_NE(serverGlobals().ServerPort, 4242);
    // QFile gives size 0 for a missing file as well as for an empty one, so either passes.
    EXPECT_EQ(QFile(temp).size(), 0) << "nothing of it is left behind";

    // One filler byte fewer makes exactly 1048576, which is still accepted.
    web.setStartupConfig(path, ini + ';' + QByteArray(1024 * 1024 - wrapped.size(), 'x'));
    FetchStartupConfig();
    EXPECT_EQ(serverGlobals().ServerPort, 4242);
    WebServerAddress::forget();
}
