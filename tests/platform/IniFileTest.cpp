/*
 * Checks the INI reader and writer first on bytes in memory, then on files. IniDocument parses a
 * text, looks values up and changes single lines, and toBytes gives the whole text back. IniFile
 * does the same for one value in a named file, so its tests deal with files that are missing,
 * cannot be created or cannot be read.
 */
#include "platform/IniFile.h"

#include <cstring>
#include <gtest/gtest.h>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Mixes line endings, stray lines, blanks around a key and bytes above 0x7F, because the lookup
// test and the write test both start from it.
const QByteArray kSample = "; a comment before any section\r\n"
                           "stray=value outside sections\r\n"
                           "[Client]\r\n"
                           "  ip = 10.0.0.1  \r\n"
                           "junk line without equals\r\n"
                           "Port=8080\r\n"
                           "\r\n"
                           "[server]\n" // LF alone is read too
                           "ip=192.168.1.1\n"
                           "empty=\n"
                           "caf\xC9=\xE9t\xE9\n";

} // namespace

TEST(IniDocument, LooksUpNamesIgnoringCaseAndTrimsValues)
{
    const IniDocument doc = IniDocument::parse(kSample);
    struct Case
    {
        QByteArray section;
        QByteArray key;
        // An optional tells a key with an empty value, such as "empty=", from a key that is not
        // there.
        std::optional<QByteArray> value;
    };
    const Case cases[] = {
        {"CLIENT", "IP", QByteArray("10.0.0.1")},
        {"client", "port", QByteArray("8080")},
        {" Server ", "Ip", QByteArray("192.168.1.1")},
        {"SERVER", "empty", QByteArray("")},
        {"server", "CAF\xE9", QByteArray("\xE9t\xE9")}, // letters of the code page fold too
        {"Client", "junk line without equals", std::nullopt},
        {"Client", "missing", std::nullopt},
        {"Nowhere", "ip", std::nullopt},
        {"", "stray", std::nullopt}, // lines before the first section belong to none
    };
    for (const Case& c : cases)
        EXPECT_EQ(doc.value(c.section, c.key), c.value)
            << c.section.constData() << "/" << c.key.constData();
}

TEST(IniDocument, WritesKeepEveryOtherLine)
{
    IniDocument doc = IniDocument::parse(kSample);
    // The key keeps the file's lower-case "ip", not the caller's "IP", but the blanks around the
    // key and the value go.
    doc.setValue("CLIENT", "IP", "10.9.9.9");      // replaced in place, spelling kept
    // The new line goes after Port and before the blank line that separates the sections.
    doc.setValue("client", "new", "added");        // after the section's last line
    doc.setValue("Extra", "k", "v");               // a new section at the end
    // CR and LF each become one space, so "one\r\ntwo" is stored with two spaces. A break left in
    // would start a new line, which could be read as another key or section.
    doc.setValue("server", "multi", "one\r\ntwo"); // line breaks cannot live in a value
    // Lines that ended in LF alone come out with CRLF as well.
    EXPECT_EQ(doc.toBytes(), QByteArray("; a comment before any section\r\n"
                                        "stray=value outside sections\r\n"
                                        "[Client]\r\n"
                                        "ip=10.9.9.9\r\n"
                                        "junk line without equals\r\n"
                                        "Port=8080\r\n"
                                        "new=added\r\n"
                                        "\r\n"
                                        "[server]\r\n"
                                        "ip=192.168.1.1\r\n"
                                        "empty=\r\n"
                                        "caf\xC9=\xE9t\xE9\r\n"
                                        "multi=one  two\r\n"
                                        "[Extra]\r\n"
                                        "k=v\r\n"));
}

TEST(IniFile, CreatesMissingFileAndRoundTrips)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("help.ini");
    // A file that does not exist reads as having no value, and the write after it creates the
    // file.
    EXPECT_EQ(IniFile::readValue(file, "S", "k"), std::nullopt);
    ASSERT_TRUE(IniFile::writeValue(file, "SEARCH", "btnGo", "Starts the search."));
    // Differs from the first write only in case, so it must change that entry instead of adding a
    // second. The first spelling of section and key stays.
    ASSERT_TRUE(IniFile::writeValue(file, "search", "BTNGO", "Runs the search."));
    EXPECT_EQ(IniFile::readValue(file, "Search", "btngo"), QByteArray("Runs the search."));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[SEARCH]\r\nbtnGo=Runs the search.\r\n"));
}

TEST(IniFile, WriteFailsWithoutTouchingAnUnwritableFolder)
{
    // The parent folder does not exist, so there is nowhere to create the file.
    EXPECT_FALSE(IniFile::writeValue("/nonexistent-folder/x.ini", "S", "k", "v"));
}

TEST(IniFile, AFileThatCannotBeReadIsNeverReplaced)
{
    // A socket where the file is: it exists, but nobody (root neither) can open it to read.
    QTemporaryDir dir;
    const QString file = dir.filePath("help.ini");
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socket, 0);
    // Zeroed first, so the path copied in below, without its terminator, still ends in a null
    // byte.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(file);
    // Strictly less, to leave room for that null byte. A long temporary folder path stops the test
    // here instead of overrunning the array.
    ASSERT_LT(size_t(name.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    // Binding is what creates the socket's entry in the folder.
    ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    // Confirms the premise: if the socket could be opened, the refusal below would prove nothing.
    ASSERT_FALSE(QFile(file).open(QIODevice::ReadOnly));
    EXPECT_FALSE(IniFile::writeValue(file, "SEARCH", "btnGo", "Starts the search."));
    const QFileInfo after(file);
    EXPECT_TRUE(after.exists());
    // Existing is not enough, since a replacement would exist too. Only a regular file counts as
    // isFile, so false means the socket is still there.
    EXPECT_FALSE(after.isFile()) << "the socket was replaced by a file";
    ::close(socket);
}
