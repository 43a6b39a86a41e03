#include "foundation/Literals.h"
#include "foundation/RegistryApi.h"
#include "foundation/RegistryEntries.h"
#include "foundation/TextUtils.h"
#include "platform/DesktopEntries.h"
#include "platform/RegistryHive.h"
#include "ScopedXdgHome.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

using RegistryApi::RegValue;
using RegistryApi::Root;
using Value = RegistryHive::Value;

const QByteArray kKey = "Software\\Test\\Key";

Value dword(uint32_t number)
{
    return Value{Value::Type::DWord, {}, number};
}

// Takes the bytes as they are and adds no NUL, so a test that expects a terminator must spell it
// out and give the length.
Value string(const QByteArray& bytes)
{
    return Value{Value::Type::String, bytes, 0};
}

QByteArray zoneKey()
{
    return TextUtils::Unscramble(QByteArray(Literals::ZoneKeyPath));
}

// A file that is missing or cannot be opened reads as an empty text, so the checks on its contents
// fail instead of the helper.
QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// googletest makes a new fixture object for each test: home has set the folders before SetUp runs
// and restores them after TearDown. The globals outlive the object and so are reset on both sides.
class Registry : public ::testing::Test
{
protected:
    void SetUp() override { RegistryApi::resetRegistryGlobals(); }
    void TearDown() override { RegistryApi::resetRegistryGlobals(); }
    ScopedXdgHome home;
};

TEST_F(Registry, SetRegValueStoresNumbersAsDoubleWordsAndTextsTrimmedWithNul)
{
    // Text that reads as a number becomes a double word, spaces around it or not; other text is
    // trimmed and stored with a closing NUL. Empty text is no number and becomes a single NUL,
    // whereas monostate becomes 0. -1 keeps its 32 bits and is stored as 0xFFFFFFFF.
    const struct
    {
        RegValue value;
        Value stored;
    } cases[] = {
        {QByteArray("3"), dword(3)},
        {QByteArray(" abc "), string(QByteArray("abc\0", 4))},
        {QByteArray(""), string(QByteArray("\0", 1))},
        {std::monostate(), dword(0)},
        {int32_t(-1), dword(0xFFFFFFFF)},
        {QByteArray("2.5"), dword(2)},
        {QByteArray(" 7 "), dword(7)},
        {QByteArray("1.2.3"), string(QByteArray("1.2.3\0", 6))},
    };
    // The cases write the same value one after the other, so the last one, "1.2.3", is what the
    // failed write below must leave in place. A case added at the end changes that expectation.
    for (const auto& c : cases) {
        RegistryApi::SetRegValue(Root::CurrentUser, kKey, "v", c.value);
        EXPECT_EQ(RegistryApi::registryGlobals().LastRegResult, RegistryApi::kSuccess);
        EXPECT_EQ(RegistryHive::value(Root::CurrentUser, kKey, "v"), c.stored);
    }
    // Too large for a double word: the write fails and the old value stays.
    RegistryApi::SetRegValue(Root::CurrentUser, kKey, "v", QByteArray("99999999999"));
    // The largest double word is 4294967295, and 99999999999 is beyond it.
    EXPECT_NE(RegistryApi::registryGlobals().LastRegResult, RegistryApi::kSuccess);
    EXPECT_EQ(RegistryHive::value(Root::CurrentUser, kKey, "v"), string(QByteArray("1.2.3\0", 6)));
}

TEST_F(Registry, GetRegValueGivesTextUpToNulOrNumberOrNothing)
{
    // Five bytes with a NUL in the middle: the hive holds them whole, but GetRegValue stops at the
    // NUL and gives "ab".
    RegistryHive::setValue(Root::CurrentUser, kKey, "text", string(QByteArray("ab\0cd", 5)));
    RegistryHive::setValue(Root::CurrentUser, kKey, "plain", string("xyz"));
    RegistryHive::setValue(Root::CurrentUser, kKey, "number", dword(0xFFFFFFFE));
    // Value names ignore case as key names do: stored as "text", asked for as "TEXT".
    EXPECT_EQ(RegistryApi::GetRegValue(Root::CurrentUser, kKey, "TEXT"), RegValue("ab"));
    EXPECT_EQ(RegistryApi::GetRegValue(Root::CurrentUser, kKey, "plain"), RegValue("xyz"));
    // The double word is read as a signed number: 0xFFFFFFFE is 4294967294, less 4294967296 gives
    // -2.
    EXPECT_EQ(RegistryApi::GetRegValue(Root::CurrentUser, kKey, "number"), RegValue(-2));
    EXPECT_EQ(RegistryApi::GetRegValue(Root::CurrentUser, kKey, "missing"),
              RegValue(std::monostate()));
    EXPECT_EQ(RegistryApi::GetRegValue(Root::LocalMachine, kKey, "plain"),
              RegValue(std::monostate()));
    // LastRegResult tells about the latest call, here the one for the key that LocalMachine does
    // not have.
    EXPECT_EQ(RegistryApi::registryGlobals().LastRegResult, RegistryApi::kFileNotFound);
}

TEST_F(Registry, KeysIgnoreCaseAndIncludeTheKeysAboveThem)
{
    EXPECT_FALSE(RegistryApi::RegKeyExists(Root::CurrentUser, "A"));
    RegistryApi::CreateRegKey(Root::CurrentUser, "A\\B\\C");
    EXPECT_TRUE(RegistryApi::RegKeyExists(Root::CurrentUser, "a\\b\\c"));
    EXPECT_TRUE(RegistryApi::RegKeyExists(Root::CurrentUser, "A\\b"));
    // Keys are compared by whole levels, so "CD" is not found just because "C" exists.
    EXPECT_FALSE(RegistryApi::RegKeyExists(Root::CurrentUser, "A\\B\\CD"));
    EXPECT_FALSE(RegistryApi::RegKeyExists(Root::ClassesRoot, "A\\B\\C"));

    // Deleting from a missing key creates nothing.
    RegistryApi::DeleteRegValue(Root::CurrentUser, "Other", "v");
    EXPECT_FALSE(RegistryApi::RegKeyExists(Root::CurrentUser, "Other"));
}

TEST_F(Registry, HiveKeepsAnyBytesAndIsOwnerOnly)
{
    // Quote, backslash and equals sign have a meaning in the hive's lines, so they come back whole
    // only if the file escapes them.
    const QByteArray name("q\"\\=\xe9", 5);
    // Nine bytes are written out and the tenth is the literal's own closing NUL. Unescaped, the
    // line feed among them would split the value over two lines.
    const QByteArray bytes("\0\x01\xff\\\"]\n[x", 10);
    ASSERT_TRUE(RegistryHive::setValue(Root::CurrentUser, "K\\\xe9", name, string(bytes)));
    EXPECT_EQ(RegistryHive::value(Root::CurrentUser, "k\\\xe9", name), string(bytes));
    namespace fs = std::filesystem;
    EXPECT_EQ(fs::status(RegistryHive::filePath().toStdString()).permissions() & fs::perms::mask,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(Registry, HiveThatCannotBeReadIsNeverReplaced)
{
    // Something that exists under the hive's name but cannot be read as a file.
    ASSERT_TRUE(QDir().mkpath(RegistryHive::filePath()));
    // Taking an unreadable hive for an empty one would replace whatever the user has there, so
    // both kinds of write must fail.
    EXPECT_FALSE(RegistryHive::setValue(Root::CurrentUser, kKey, "v", dword(1)));
    EXPECT_FALSE(RegistryHive::createKey(Root::CurrentUser, kKey));
    EXPECT_TRUE(QFileInfo(RegistryHive::filePath()).isDir());
}

TEST_F(Registry, HiveKeepsTheLinesItCannotRead)
{
    const QByteArray damaged[] = {
        "; written by hand", "\"bad escape\"=str:\"\\xZZ\"",
        "\"no type\"=123",   "[HKEY_CURRENT_USER\\Software\\Cut",
        "garbage",
    };
    // The first damaged line stands above any key and the others inside kKey, between the good
    // values "a" and "b".
    QByteArray text = damaged[0] + "\n[HKEY_CURRENT_USER\\" + kKey + "]\n\"a\"=dword:00000001\n";
    for (const QByteArray& line : QList<QByteArray>(damaged + 1, std::end(damaged)))
        text += line + "\n";
    text += "\"b\"=str:\"two\"\n";
    // No hive has been written in this test yet, so the folder for it must be made by hand.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(RegistryHive::filePath()).absolutePath()));
    QFile file(RegistryHive::filePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();

    // The key line without its closing bracket must not begin a new key: "b" stands below it and
    // still belongs to kKey.
    EXPECT_EQ(RegistryHive::value(Root::CurrentUser, kKey, "b"), string("two"));
    // Changing a value, adding a key and deleting a value each write the file anew, and the
    // damaged lines must come through all three.
    ASSERT_TRUE(RegistryHive::setValue(Root::CurrentUser, kKey, "a", dword(2)));
    ASSERT_TRUE(RegistryHive::setValue(Root::CurrentUser, "Other", "c", dword(3)));
    ASSERT_TRUE(RegistryHive::deleteValue(Root::CurrentUser, kKey, "b"));
    const QString written = readAll(RegistryHive::filePath());
    for (const QByteArray& line : damaged)
        EXPECT_TRUE(written.contains(QString::fromLatin1(line) + "\n")) << line.constData();
    EXPECT_EQ(RegistryHive::value(Root::CurrentUser, kKey, "a"), dword(2));
    EXPECT_EQ(RegistryHive::value(Root::CurrentUser, "Other", "c"), dword(3));
    EXPECT_EQ(RegistryHive::value(Root::CurrentUser, kKey, "b"), std::nullopt);
}

TEST_F(Registry, ZoneValuesRestoreWhatTheUserHadBeforeTheFirstSet)
{
    // The user's values: 1001 missing, 1004 a string "3", 1201 a double word 0.
    RegistryHive::createKey(Root::CurrentUser, zoneKey());
    RegistryHive::setValue(Root::CurrentUser, zoneKey(), "1004", string(QByteArray("3\0", 2)));
    RegistryHive::setValue(Root::CurrentUser, zoneKey(), "1201", dword(0));

    Reg::SetBrowserZoneValues(true);
    Reg::SetBrowserZoneValues(true); // a later activation must not remember the policies
    EXPECT_EQ(RegistryHive::value(Root::CurrentUser, zoneKey(), "1001"), dword(1));
    EXPECT_EQ(RegistryHive::value(Root::CurrentUser, zoneKey(), "1004"), dword(3));
    EXPECT_EQ(RegistryHive::value(Root::CurrentUser, zoneKey(), "1201"), dword(3));

    Reg::SetBrowserZoneValues(false);
    // A value that was missing before is removed again, not set to 0.
    EXPECT_EQ(RegistryHive::value(Root::CurrentUser, zoneKey(), "1001"), std::nullopt);
    // The number comes back but its string type does not: the text "3" returns as a double word,
    // just as SetRegValue stores numeric text.
    EXPECT_EQ(RegistryHive::value(Root::CurrentUser, zoneKey(), "1004"), dword(3));
    EXPECT_EQ(RegistryHive::value(Root::CurrentUser, zoneKey(), "1201"), dword(0));
}

TEST_F(Registry, ZoneValuesNeedTheZoneKeyAndAnEarlierSet)
{
    // A fresh hive holds the zone key, as a user's registry would.
    Reg::SetBrowserZoneValues(false);
    EXPECT_TRUE(RegistryHive::keyExists(Root::CurrentUser, zoneKey()));
    EXPECT_EQ(RegistryHive::value(Root::CurrentUser, zoneKey(), "1001"), std::nullopt);

    // Without the zone key nothing is written.
    QFile::remove(RegistryHive::filePath());
    // Another key makes the hive exist without the zone key. With no hive at all a fresh one would
    // be made, which holds the zone key.
    RegistryHive::createKey(Root::CurrentUser, "Software\\Elsewhere");
    Reg::SetBrowserZoneValues(true);
    EXPECT_FALSE(RegistryHive::keyExists(Root::CurrentUser, zoneKey()));
    // The flag stays off because nothing was remembered, so a later call with false has nothing to
    // put back.
    EXPECT_FALSE(RegistryApi::registryGlobals().ZoneValuesSaved);
}

TEST(DesktopEntries, ExecArgumentsAreQuoted)
{
    // Two escapes follow each other: inside the quotes a backslash goes before a quote, backquote,
    // dollar or backslash, and then each backslash is doubled because the entry's value is itself
    // an escaped string. One backslash in a path thus becomes four. A percent sign is doubled, as
    // a single one would begin a field code such as %u.
    const struct
    {
        const char* path;
        const char* quoted;
    } cases[] = {
        {"/opt/bazvin/bazvin", "\"/opt/bazvin/bazvin\""},
        {"/home/a b/bazvin", "\"/home/a b/bazvin\""},
        {"/x/\"q\"/$HOME/`id`", "\"/x/\\\\\"q\\\\\"/\\\\$HOME/\\\\`id\\\\`\""},
        {"/x/100%/b\\c", "\"/x/100%%/b\\\\\\\\c\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesktopEntries::quotedExecArgument(QString::fromUtf8(c.path)),
                  QString::fromUtf8(c.quoted))
            << c.path;
}

TEST_F(Registry, UrlSchemeEntryIsSetUpOnceAndItsCommandRewrittenEveryTime)
{
    const QString program = QCoreApplication::applicationFilePath();
    // The %u, which the desktop replaces by the URL, stays outside the quotes.
    const QString exec = "Exec=" + DesktopEntries::quotedExecArgument(program) + " %u";
    const QString path = DesktopEntries::urlHandlerPath();
    EXPECT_TRUE(path.startsWith(home.dataPath() + "/applications/"));
    EXPECT_TRUE(path.endsWith("/bazvin-url.desktop"));

    Reg::RegisterUrlScheme();
    const QString fresh = readAll(path);
    EXPECT_TRUE(fresh.startsWith("[Desktop Entry]\n"));
    for (const QString& line :
         {QStringLiteral("MimeType=x-scheme-handler/bazvin;"), exec,
          QStringLiteral("Comment=URL:Bazvin Protocol"), "Icon=" + QFileInfo(program).fileName()}) {
        // Compared as whole lines, so a longer line that merely contains the expected text does
        // not pass.
        EXPECT_TRUE(fresh.split('\n').contains(line)) << line.toStdString();
    }

    // Where the desktop's tool is installed, the new entry became the scheme's handler.
    if (!QStandardPaths::findExecutable("xdg-mime").isEmpty()) {
        EXPECT_TRUE(readAll(home.configPath() + "/mimeapps.list")
                        .contains("x-scheme-handler/bazvin=bazvin-url.desktop"));
    }

    // An entry already there keeps everything but its command.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[Desktop Entry]\nComment=mine\nExec=\"/old/place/bazvin\" %u\nIcon=own\n"
               "MimeType=x-scheme-handler/bazvin;\n");
    file.close();
    Reg::RegisterUrlScheme();
    // The new command takes the place of the old one in the middle; the user's other lines keep
    // their text and order.
    const QString updated = "[Desktop Entry]\nComment=mine\n" + exec +
                            "\nIcon=own\nMimeType=x-scheme-handler/bazvin;\n";
    EXPECT_EQ(readAll(path), updated);

    // An entry that is already up to date is not written again.
    const QDateTime past(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);
    // ReadWrite does not empty the file, and setting a file time needs it open.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(past, QFileDevice::FileModificationTime));
    file.close();
    Reg::RegisterUrlScheme();
    EXPECT_EQ(readAll(path), updated);
    // Any write would have moved the time from 2001 to now, even one with the same contents.
    EXPECT_EQ(QFileInfo(path).lastModified().toUTC(), past);
}

TEST_F(Registry, AutostartEntryIsWrittenAndDeleted)
{
    const QString path = DesktopEntries::autostartPath();
    EXPECT_EQ(path, home.configPath() + "/autostart/bazvin.desktop");
    Reg::SetAutostart(false); // nothing there: nothing happens
    EXPECT_FALSE(QFileInfo::exists(path));

    Reg::SetAutostart(true);
    const QStringList lines = readAll(path).split('\n');
    // The argument follows the quoted program path, outside its quotes.
    EXPECT_TRUE(lines.contains(
        "Exec=" + DesktopEntries::quotedExecArgument(QCoreApplication::applicationFilePath()) +
        " /systray"));
    EXPECT_TRUE(lines.contains("Name=Bazvin"));

    Reg::SetAutostart(false);
    EXPECT_FALSE(QFileInfo::exists(path));
}

} // namespace
