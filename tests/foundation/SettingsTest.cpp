/*
 * Follows a setting from its text to the file and back, layer by layer. The conversions come
 * first, then SettingStore, which finds a value by application, section and key, then
 * SettingsBackend, which works on the file, and then the Reg getters with their ranges and
 * defaults. Tests that touch a file begin with a ScopedXdgHome and so find no settings. The
 * backend tests also damage the file, write it from several threads or cut its writes short. The
 * last test adds DataFileReports: a write that failed must be reported, read as if done, and
 * stored later.
 */
#include "foundation/DataFileReports.h"
#include "foundation/Literals.h"
#include "foundation/Reg.h"
#include "foundation/SettingConversions.h"
#include "foundation/SettingStore.h"
#include "foundation/ShowStatus.h"
#include "foundation/TextUtils.h"
#include "platform/Questions.h"
#include "platform/SettingsBackend.h"
#include "ScopedXdgHome.h"
#include "support/FileSizeLimit.h"

#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <QFile>
#include <QFileInfo>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Cut down to the permission bits, so the result can be compared directly with the two owner
// flags.
fs::perms fileMode(const QString& path)
{
    return fs::status(path.toStdString()).permissions() & fs::perms::mask;
}

QString key(const char* scrambled)
{
    return TextUtils::PlainText(scrambled);
}

// Saves through Reg, as the program does, and not straight into the file, so the getters are
// tested against the same path.
void store(const char* scrambledKey, const QString& text)
{
    Reg::SaveTextSetting(key(scrambledKey), text);
}

TEST(SettingConversions, WholeNumbersRoundHalfToEvenWithin16Bits)
{
    // A half goes to the even neighbour, and the range is judged after rounding: 32767.5 becomes
    // 32768 and is refused, while -32768.5 becomes -32768 and fits. Forms that a C number parser
    // would accept, such as "inf", "nan" and "0x10", are refused, and so is a comma as the decimal
    // mark.
    const struct
    {
        const char* text;
        std::optional<int16_t> expected;
    } cases[] = {
        {"2.5", 2},
        {"3.5", 4},
        {"-2.5", -2},
        {"-3.5", -4},
        {"2.4999", 2},
        {" 7 ", 7},
        {"-1", -1},
        {"+12", 12},
        {"1e2", 100},
        {".5", 0},
        {"32767", 32767},
        {"32767.5", std::nullopt},
        {"-32768", -32768},
        {"-32768.5", -32768},
        {"-32769", std::nullopt},
        {"70000", std::nullopt},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"1,5", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"1e", std::nullopt},
        {".", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SettingConversions::ReadWholeNumber(QString::fromLatin1(c.text)), c.expected)
            << c.text;
}

TEST(SettingConversions, BooleansReadInBothForms)
{
    // The words count in any case; other text must be a number, where zero is false and anything
    // else true. Text that is neither gives nullopt, which leaves the choice of a default to the
    // caller.
    const struct
    {
        const char* text;
        std::optional<bool> expected;
    } cases[] = {
        {"True", true},        {"true", true},
        {"TRUE", true},        {"False", false},
        {"false", false},      {"1", true},
        {"-1", true},          {"0", false},
        {"0.0", false},        {"2.5", true},
        {"yes", std::nullopt}, {"", std::nullopt},
        {" ", std::nullopt},   {"Truee", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SettingConversions::ReadBoolean(QString::fromLatin1(c.text)), c.expected)
            << c.text;
    // Two written forms exist, words for flags and digits for check boxes; ReadBoolean takes both.
    EXPECT_EQ(SettingConversions::FlagText(true), "True");
    EXPECT_EQ(SettingConversions::FlagText(false), "False");
    EXPECT_EQ(SettingConversions::CheckText(true), "1");
    EXPECT_EQ(SettingConversions::CheckText(false), "0");
}

TEST(SettingStore, EmptyNameReadsEmptyAndWritesNothing)
{
    ScopedXdgHome home;
    const struct
    {
        const char* appName;
        const char* section;
        const char* key;
    } cases[] = {{"", "S", "k"}, {"A", "", "k"}, {"A", "S", ""}};
    // In each round one of the three names is empty, which is enough to make the store do nothing.
    for (const auto& c : cases) {
        SettingStore store;
        store.setAppName(QString::fromLatin1(c.appName));
        store.setSection(QString::fromLatin1(c.section));
        store.setKey(QString::fromLatin1(c.key));
        store.setDefault(QStringLiteral("dflt"));
        store.setSetting(QStringLiteral("value"));
        // Not even the default is given: it stands in for a missing value, not for an incomplete
        // name.
        EXPECT_EQ(store.Setting(), QString());
        EXPECT_EQ(store.lastValue(), QString());
    }
    EXPECT_FALSE(QFileInfo::exists(SettingsBackend::filePath(QStringLiteral("A"))));
}

TEST(SettingStore, ReadsWhatWasWrittenAndDefaultWhenMissing)
{
    ScopedXdgHome home;
    SettingStore store;
    store.setAppName(QStringLiteral("App"));
    store.setSection(QStringLiteral("Sec"));
    store.setKey(QStringLiteral("one"));
    store.setDefault(QStringLiteral("fallback"));
    EXPECT_EQ(store.Setting(), "fallback");

    // Texts with commas, quotes, "@" and characters outside ASCII come back as they went in.
    for (const QString& text : {QStringLiteral("a, b; c"), QStringLiteral("\"q\" @x"),
                                QStringLiteral("café"), QString(), QStringLiteral("  pad  ")}) {
        store.setSetting(text);
        // A second store reads the text, so the result cannot be what the first one remembers as
        // its last value.
        SettingStore fresh;
        fresh.setAppName(QStringLiteral("App"));
        fresh.setSection(QStringLiteral("Sec"));
        EXPECT_EQ(fresh.NamedSetting(QStringLiteral("one")), text);
        // NamedSetting uses its key for that one call and leaves the store's own key alone.
        EXPECT_EQ(fresh.key(), QString());
    }
    store.setNamedSetting(QStringLiteral("two"), QStringLiteral("2"));
    // Writing under another name keeps the key "one" as well, but the last value becomes the one
    // just written.
    EXPECT_EQ(store.key(), "one");
    EXPECT_EQ(store.lastValue(), "2");
}

TEST(SettingsBackend, FileIsOwnerOnly)
{
    ScopedXdgHome home;
    const QString path = SettingsBackend::filePath(QStringLiteral("App"));
    // Shows that the file lies in the test's own folder and not among the user's real settings.
    EXPECT_TRUE(path.startsWith(home.configPath() + "/"));
    ASSERT_TRUE(SettingsBackend::write("App", "Sec", "k", "v"));
    EXPECT_EQ(fileMode(path), fs::perms::owner_read | fs::perms::owner_write);

    // A file made readable by others is put back to owner-only at the next write.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadOther);
    ASSERT_TRUE(SettingsBackend::write("App", "Sec", "k", "w"));
    EXPECT_EQ(fileMode(path), fs::perms::owner_read | fs::perms::owner_write);
}

// Two writers at once (a second start, another program of the user's) each keep what they
// wrote: a write never replaces the file with a copy read before another write finished.
TEST(SettingsBackend, WritersAtOnceLoseNoValue)
{
    ScopedXdgHome home;
    // Four writers with 20 values each give 80 different names, w0v0 to w3v19, so no write can
    // cover up the loss of another.
    constexpr int kWriters = 4;
    constexpr int kValuesEach = 20;
    std::vector<std::thread> writers;
    // Atomic because the threads count in it together; the result is checked once they have ended.
    std::atomic<int> failures{0};
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([w, &failures] {
            for (int v = 0; v < kValuesEach; ++v) {
                if (!SettingsBackend::write(QStringLiteral("Bazvin"), QStringLiteral("Test"),
                                            QStringLiteral("w%1v%2").arg(w).arg(v),
                                            QString::number(v)))
                    ++failures;
            }
        });
    }
    // Reading must wait for the last writer, or a value not yet written would look lost.
    for (std::thread& writer : writers)
        writer.join();
    EXPECT_EQ(failures, 0);
    for (int w = 0; w < kWriters; ++w)
        for (int v = 0; v < kValuesEach; ++v)
            EXPECT_EQ(SettingsBackend::read(QStringLiteral("Bazvin"), QStringLiteral("Test"),
                                            QStringLiteral("w%1v%2").arg(w).arg(v)),
                      QString::number(v))
                << w << ' ' << v;
}

TEST(SettingsBackend, ADamagedLineCostsThatLineOnly)
{
    ScopedXdgHome home;
    // This write leaves the file ending inside [Sec], which is why the lines appended next belong
    // to that section.
    ASSERT_TRUE(SettingsBackend::write("App", "Sec", "a", "1"));
    const QString path = SettingsBackend::filePath(QStringLiteral("App"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("[Broken\n" // a section line without its bracket
               "b=2\n"
               "[Sec]\n"
               "c=\"a quote left open\n" // would run on into the lines below
               "d=4\n"
               "e=ends in a backslash\\\r\n" // would join the next line
               "f=6\n"
               "a line without a value\n"
               "g=7\n");
    file.close();

    const auto read = [](const char* section, const char* key) {
        return SettingsBackend::read("App", section, key);
    };
    // Run before and after a write, since the write makes the file anew and must neither lose a
    // good value nor revive a damaged one.
    const auto expectAllButTheDamagedLines = [&] {
        EXPECT_EQ(read("Sec", "a"), "1");
        EXPECT_EQ(read("Sec", "b"), "2"); // as if the section line were not there
        // The line without its bracket opens no section, so "b" stays in "Sec".
        EXPECT_EQ(read("Broken", "b"), std::nullopt);
        EXPECT_EQ(read("Sec", "d"), "4");
        EXPECT_EQ(read("Sec", "f"), "6");
        EXPECT_EQ(read("Sec", "g"), "7");
        // The damaged values read as missing, not as a cut or joined text.
        EXPECT_EQ(read("Sec", "c"), std::nullopt);
        EXPECT_EQ(read("Sec", "e"), std::nullopt);
    };
    expectAllButTheDamagedLines();
    EXPECT_TRUE(SettingsBackend::write("App", "Sec", "h", "8"));
    expectAllButTheDamagedLines();
    EXPECT_EQ(read("Sec", "h"), "8");
    EXPECT_EQ(fileMode(path), fs::perms::owner_read | fs::perms::owner_write);
}

// A file edited by hand often ends without a line end: its last line is a value like any
// other, read and kept through the program's own writes, also when a damaged line above it
// has the file read from a mended copy.
TEST(SettingsBackend, ALastLineWithoutALineEndIsRead)
{
    // The third file has an open quote above the last line, so it takes the way through the mended
    // copy.
    const std::pair<const char*, QByteArray> files[] = {
        {"line feeds", "[Sec]\na=1\nlast=kept"},
        {"CR LF", "[Sec]\r\na=1\r\nlast=kept"},
        {"a damaged line above", "[Sec]\na=\"open quote\nlast=kept"},
    };
    for (const auto& [what, bytes] : files) {
        SCOPED_TRACE(what);
        // Made anew in each round, so one form of the file does not leave values for the next.
        ScopedXdgHome home;
        // Has the backend make the file and its folder; the contents are then replaced completely.
        ASSERT_TRUE(SettingsBackend::write("App", "Sec", "first", "0"));
        QFile file(SettingsBackend::filePath(QStringLiteral("App")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();

        EXPECT_EQ(SettingsBackend::read("App", "Sec", "last"), "kept");
        ASSERT_TRUE(SettingsBackend::write("App", "Sec", "b", "2"));
        // If the new value were added straight behind the unfinished line, this would read as
        // "kept" with more text run onto it.
        EXPECT_EQ(SettingsBackend::read("App", "Sec", "last"), "kept");
        EXPECT_EQ(SettingsBackend::read("App", "Sec", "b"), "2");
    }
}

TEST(SettingsBackend, HostileBytesCostOnlyTheirLines)
{
    ScopedXdgHome home;
    ASSERT_TRUE(SettingsBackend::write("App", "Sec", "a", "1"));
    QFile file(SettingsBackend::filePath(QStringLiteral("App")));
    ASSERT_TRUE(file.open(QIODevice::Append));
    // The NUL is added as a character of its own because a literal turned into a QByteArray ends
    // at the first NUL. After it come lone brackets, an equals sign without a key, an open quote
    // and two bytes that are not UTF-8.
    file.write(QByteArray("nul=x") + '\0' + "y\n[\n]\n=\n\"\n\xff\xfe\n");
    // A value too large to be real is left out like a damaged line; a long real one stays.
    file.write("long=" + QByteArray(1 << 20, 'z') + "\nb=2\n");
    file.write("text=" + QByteArray(4000, 't') + "\n");
    file.close();
    EXPECT_EQ(SettingsBackend::read("App", "Sec", "a"), "1");
    // The value is 1048576 bytes long and left out, while the 4000 bytes of "text" are kept; the
    // limit lies somewhere between.
    EXPECT_EQ(SettingsBackend::read("App", "Sec", "long"), std::nullopt);
    EXPECT_EQ(SettingsBackend::read("App", "Sec", "text")->size(), 4000);
    ASSERT_TRUE(SettingsBackend::write("App", "Sec", "c", "3"));
    for (const char* key : {"a", "b", "c", "text"})
        EXPECT_TRUE(SettingsBackend::read("App", "Sec", key).has_value()) << key;
    EXPECT_EQ(SettingsBackend::read("App", "Sec", "long"), std::nullopt);
    // The write also dropped the oversized line from the file: the 4000 bytes of "text" and a few
    // short lines stay below 8000, whereas the long value would be over a million.
    EXPECT_LT(QFileInfo(SettingsBackend::filePath("App")).size(), 8000);
}

TEST(SettingsBackend, ASaveCutShortByAFullDiskFailsAndKeepsEveryValue)
{
    ScopedXdgHome home;
    ASSERT_TRUE(SettingsBackend::write("App", "Account", "user", "alice"));
    ASSERT_TRUE(SettingsBackend::write("App", "Account", "password", "masked"));
    const QString path = SettingsBackend::filePath(QStringLiteral("App"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // The limits stop the write at its first byte, halfway through the old contents, and just
    // after them. With the last one the old settings fit, but the 200 characters of the new value
    // do not.
    for (const rlim_t limit : {rlim_t(0), rlim_t(before.size() / 2), rlim_t(before.size() + 10)}) {
        // Starts as true, so the check passes only if write itself reports the failure.
        bool written = true;
        {
            // The limit ends with this block, so the checks after it work on the file without one.
            const FileSizeLimit full(limit);
            written = SettingsBackend::write("App", "Profile", "about", QString(200, 'x'));
        }
        EXPECT_FALSE(written) << limit;
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Compares the bytes, which also shows a half-written line that reading single values
        // would skip.
        EXPECT_EQ(file.readAll(), before) << limit;
        file.close();
        EXPECT_EQ(SettingsBackend::read("App", "Account", "user"), "alice") << limit;
        EXPECT_EQ(SettingsBackend::read("App", "Profile", "about"), std::nullopt) << limit;
    }
}

TEST(Reg, ListenPortIsAnyUnsignedPortElseTheDefault)
{
    ScopedXdgHome home;
    EXPECT_EQ(Reg::GetListenPort(), 12000);
    const struct
    {
        // Ports above 32767 are taken, so the value is not read as a signed 16-bit number. 65536
        // falls back to 12000 instead of wrapping round to 0, and 0 itself counts as no port.
        // 8080.5 is rounded to 8080.
        const char* text;
        uint16_t expected;
    } cases[] = {
        {"0", 12000},     {"1", 1},         {"32767", 32767}, {"32768", 32768},
        {"65535", 65535}, {"65536", 12000}, {"-1", 12000},    {"abc", 12000},
        {"", 12000},      {" 8080 ", 8080}, {"8080.5", 8080}, {"1e9", 12000},
    };
    for (const auto& c : cases) {
        store(Literals::SettingListenPort, QString::fromLatin1(c.text));
        EXPECT_EQ(Reg::GetListenPort(), c.expected) << c.text;
    }
}

TEST(Reg, MaxDownloadMB)
{
    ScopedXdgHome home;
    EXPECT_EQ(Reg::GetMaxDownloadMB(), 2.0);
    const struct
    {
        // Zero and unreadable text give the default of 2, but a negative number is passed on as it
        // is, so callers must be ready for it.
        const char* text;
        double expected;
    } cases[] = {{"0", 2.0}, {"0.5", 0.5}, {"abc", 2.0}, {"100000", 100000.0}, {"-1", -1.0}};
    for (const auto& c : cases) {
        store(Literals::SettingMaxDownloadMB, QString::fromLatin1(c.text));
        // Comparing exactly is fine here, as the expected numbers all have an exact binary form.
        EXPECT_EQ(Reg::GetMaxDownloadMB(), c.expected) << c.text;
    }
}

TEST(Reg, MaxTransfersKeepsAnyWholeNumber)
{
    ScopedXdgHome home;
    EXPECT_EQ(Reg::GetMaxTransfers(), 5);
    const struct
    {
        // No rounding takes place: "2.5" gives the default, while "3.0" and "1e3" are whole
        // numbers in another form. The result has 64 bits, so 12345678901 fits. "1e400" is beyond
        // the range of a double and gives the default too.
        const char* text;
        int64_t expected;
    } cases[] = {{"   ", 5}, {"\t", 5},     {" 7 ", 7},       {"12", 12},
                 {"0", 0},   {"-3", -3},    {"abc", 5},       {"2.5", 5},
                 {"3.0", 3}, {"1e3", 1000}, {"99999", 99999}, {"12345678901", 12345678901},
                 {"7 x", 5}, {"1e400", 5}};
    for (const auto& c : cases) {
        store(Literals::SettingMaxTransfers, QString::fromLatin1(c.text));
        EXPECT_EQ(Reg::GetMaxTransfers(), c.expected) << c.text;
    }
}

TEST(Reg, IntAndBoolSettingsUseTheCallersDefault)
{
    ScopedXdgHome home;
    const QString k = key(Literals::SettingIdleInterval);
    EXPECT_EQ(Reg::GetIntSetting(k, -1), -1);
    const struct
    {
        // Rounds to even as ReadWholeNumber does. 40000 does not fit into 16 bits and gives the
        // caller's default, the same as text that is no number.
        const char* text;
        int16_t expected;
    } ints[] = {{"2.5", 2}, {"3.5", 4}, {"x", -1}, {"40000", -1}, {"-20", -20}};
    for (const auto& c : ints) {
        Reg::SaveTextSetting(k, QString::fromLatin1(c.text));
        EXPECT_EQ(Reg::GetIntSetting(k, -1), c.expected) << c.text;
    }
    Reg::SaveIntSetting(k, -1);
    EXPECT_EQ(Reg::GetTextSetting(k), "-1");
    Reg::SaveIntSetting(k, 12000);
    EXPECT_EQ(Reg::GetTextSetting(k), "12000");

    const QString b = key(Literals::SettingAutostart);
    const struct
    {
        // "yes" is tried with both defaults to show that unreadable text gives the caller's value
        // and not a fixed one.
        const char* text;
        bool defaultValue;
        bool expected;
    } bools[] = {{"1", false, true},    {"-1", false, true},    {"true", false, true},
                 {"0", true, false},    {"False", true, false}, {"yes", true, true},
                 {"yes", false, false}, {"", true, true}};
    for (const auto& c : bools) {
        Reg::SaveTextSetting(b, QString::fromLatin1(c.text));
        EXPECT_EQ(Reg::GetBoolSetting(b, c.defaultValue), c.expected) << c.text;
    }
}

TEST(Reg, FlagsAndTheirDefaults)
{
    ScopedXdgHome home;
    // Nothing is stored yet, so these are the built-in defaults; the proxy is the one flag here
    // that starts off.
    EXPECT_TRUE(Reg::GetChatAccepted());
    EXPECT_TRUE(Reg::GetChatWindowShown());
    EXPECT_TRUE(Reg::GetHintsEnabled());
    EXPECT_TRUE(Reg::GetChatOnTop());
    EXPECT_FALSE(Reg::GetUseProxy());

    Reg::SaveChatAccepted(false);
    Reg::SaveChatWindowShown(false);
    Reg::SetHintsEnabled(false);
    // The raw text is checked as well, because the getter reads "0" just the same and would not
    // show a change of the written form.
    EXPECT_EQ(Reg::GetTextSetting(key(Literals::SettingChatAccepted)), "False");
    EXPECT_EQ(Reg::GetTextSetting(key(Literals::SettingChatWindowShown)), "False");
    EXPECT_EQ(Reg::GetTextSetting(key(Literals::SettingHintsEnabled)), "False");
    EXPECT_FALSE(Reg::GetChatAccepted());
    EXPECT_FALSE(Reg::GetChatWindowShown());
    EXPECT_FALSE(Reg::GetHintsEnabled());
    Reg::SaveChatAccepted(true);
    EXPECT_EQ(Reg::GetTextSetting(key(Literals::SettingChatAccepted)), "True");

    // Check-box states are "0"/"1".
    store(Literals::SettingChatOnTop, "0");
    store(Literals::SettingUseProxy, "1");
    EXPECT_FALSE(Reg::GetChatOnTop());
    EXPECT_TRUE(Reg::GetUseProxy());
}

TEST(Reg, TextsWithBuiltInFallbacks)
{
    ScopedXdgHome home;
    EXPECT_EQ(Reg::GetBusyReply(), "Sorry, I'm currently unavailable. Please try again later.");
    EXPECT_EQ(Reg::GetNoChatReply(), "Sorry, I do not wish to chat with anyone.");
    EXPECT_EQ(Reg::GetFileExclusions(), key(Literals::DefaultFileExclusions));
    EXPECT_FALSE(Reg::GetFileExclusions().isEmpty());
    // A reply of nothing but spaces counts as missing and brings back the built-in one. The spaces
    // around " later " are kept: blankness is tested, but the text is not trimmed.
    store(Literals::SettingBusyReply, "  ");
    store(Literals::SettingNoChatReply, " later ");
    store(Literals::SettingFileExclusions, ".zip");
    EXPECT_EQ(Reg::GetBusyReply(), "Sorry, I'm currently unavailable. Please try again later.");
    EXPECT_EQ(Reg::GetNoChatReply(), " later ");
    EXPECT_EQ(Reg::GetFileExclusions(), ".zip");

    // The date and the proxy host have no built-in fallback and read as empty until they are
    // saved.
    EXPECT_EQ(Reg::GetReferenceDate(), QString());
    Reg::SaveReferenceDate("05-JAN-2004");
    EXPECT_EQ(Reg::GetReferenceDate(), "05-JAN-2004");
    EXPECT_EQ(Reg::GetProxyHost(), QString());
    store(Literals::SettingProxyHost, "proxy.example");
    store(Literals::SettingProxyPort, "8080");
    EXPECT_EQ(Reg::GetProxyHost(), "proxy.example");
    // Comes back as text, not as a number like the listen port.
    EXPECT_EQ(Reg::GetProxyPort(), "8080");
    Reg::SetDefaultTemplate("Classic");
    EXPECT_EQ(Reg::GetDefaultTemplate(), "Classic");
    Reg::SaveTextSetting("fg1", "1200;800;0");
    EXPECT_EQ(Reg::GetTextSetting("fg1"), "1200;800;0");
}

TEST(Reg, AutomationSettingsOutsideTheirRangesGiveZero)
{
    ScopedXdgHome home;
    const struct
    {
        // The accepted ranges are 30 to 300 and 0 to 10, tried at both ends and one step outside.
        // A value outside gives 0 instead of the nearest end. Halves go to the even number, so
        // "60.5" is 60 and "2.5" is 2.
        const char* interval;
        const char* downloads;
        int16_t expectedInterval;
        int16_t expectedDownloads;
    } cases[] = {{"30", "0", 30, 0},  {"300", "10", 300, 10}, {"29", "11", 0, 0},
                 {"301", "-1", 0, 0}, {"60.5", "2.5", 60, 2}, {"x", "", 0, 0}};
    for (const auto& c : cases) {
        store(Literals::SettingAutomationInterval, QString::fromLatin1(c.interval));
        store(Literals::SettingAutomationDownloads, QString::fromLatin1(c.downloads));
        const Reg::AutomationSettings s = Reg::LoadAutomationSettings();
        EXPECT_EQ(s.interval, c.expectedInterval) << c.interval;
        // A result of 0 can be a stored 0 or a refused value; the caller cannot tell them apart.
        EXPECT_EQ(s.downloadsPerSearch, c.expectedDownloads) << c.downloads;
    }
}

TEST(Reg, SearchLocationRoundTrip)
{
    ScopedXdgHome home;
    // The fields are given in the order city, country, state, and three different texts show if
    // two were swapped. The city also takes a character outside ASCII through the file.
    Reg::SaveSearchLocation(
        {QStringLiteral("Zürich"), QStringLiteral("Switzerland"), QStringLiteral("ZH")});
    const Reg::SearchLocation location = Reg::ReadSearchLocation();
    EXPECT_EQ(location.city, "Zürich");
    EXPECT_EQ(location.country, "Switzerland");
    EXPECT_EQ(location.state, "ZH");
}

} // namespace

// A settings file on a full disk (here a file-size limit): the Settings dialog's new download
// limit and the grid widths written at exit must not vanish in silence. The write is
// reported, the value reads as written, and the next write, or the exit, stores it.
TEST(KeptSettings, AFailedWriteIsReportedReadAsWrittenAndStoredLater)
{
    ScopedXdgHome home;
    // The reports and the status texts outlive a test, so they are cleared here, and the reports
    // once more at the end.
    DataFileReports::Reset();
    ClearStatusPanelTexts();
    // Records what the program would ask or tell the user, so that the messages can be counted and
    // read below.
    Questions::ScriptedAnswers answers({});
    const QString file = SettingsBackend::filePath(key(Literals::SettingsAppName));
    const QString section = key(Literals::SettingsSection);
    // Stored before the limit is set, so there is a file whose bytes must survive the failed
    // writes.
    store(Literals::SettingMaxDownloadMB, "2");
    const QByteArray before = [&file] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(before.isEmpty());

    {
        // A limit of 0 bytes makes both writes in this block fail.
        const FileSizeLimit full(0);
        store(Literals::SettingMaxDownloadMB, "25");
        Reg::SaveTextSetting("fg1", "900;1200");
    }
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    f.close();
    EXPECT_EQ(DataFileReports::UnsavedFiles(), QStringList{file});
    // Two saves failed but one message was shown.
    ASSERT_EQ(answers.asked().size(), 1); // one message for the file, the rest in the status bar
    EXPECT_EQ(answers.asked()[0].kind, "Notice");
    // No file can be made: not even the lock that writers take turns on.
    EXPECT_EQ(answers.asked()[0].text, "Unable to save " + file +
                                           ": its lock file cannot be written. Your changes are "
                                           "kept until the next save.");
    EXPECT_TRUE(StatusPanelText(1).startsWith("Unable to save " + file));

    // Read back before the next write (the Settings dialog opened again), the values are the
    // new ones, through every reader.
    EXPECT_EQ(Reg::GetMaxDownloadMB(), 25.0);
    EXPECT_EQ(Reg::GetTextSetting("fg1"), "900;1200");
    EXPECT_EQ(Reg::ReadTextSetting("fg1"), "900;1200");
    // A store set up for the program's own settings must give the kept value too, not the "2"
    // still in the file.
    SettingStore named = Reg::ProgramStore();
    EXPECT_EQ(named.NamedSetting(key(Literals::SettingMaxDownloadMB)), "25");

    // The next write, of any value, stores the kept ones with it.
    Reg::SaveChatAccepted(false);
    EXPECT_TRUE(DataFileReports::UnsavedFiles().isEmpty());
    // Asks the backend directly, past the values kept by Reg, and so shows that the file itself
    // now holds them.
    EXPECT_EQ(SettingsBackend::read(key(Literals::SettingsAppName), section,
                                    key(Literals::SettingMaxDownloadMB)),
              "25");
    EXPECT_EQ(SettingsBackend::read(key(Literals::SettingsAppName), section, "fg1"), "900;1200");
    EXPECT_FALSE(Reg::GetChatAccepted());

    // A value kept until the exit is stored there, through the settings' own save.
    {
        // Fails again after a successful save, so a new value is waiting when the exit begins.
        const FileSizeLimit full(0);
        Reg::SaveTextSetting("fg2", "70;80");
    }
    // The exit is announced before the last save, in the order this test relies on.
    DataFileReports::BeginExit();
    DataFileReports::SaveAgainAndTellUnsavedAtExit();
    EXPECT_EQ(SettingsBackend::read(key(Literals::SettingsAppName), section, "fg2"), "70;80");
    // Still the one message from the first failure: neither the second failure nor the save at the
    // exit added another.
    EXPECT_EQ(answers.asked().size(), 1);
    DataFileReports::Reset();
}
