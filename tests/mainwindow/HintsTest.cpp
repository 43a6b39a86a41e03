/*
 * Checks how help hints are looked up in an ini-style file and shown on a label, with a timer that
 * scrolls long ones. Each test gets a freshly written help file and a hint bar made of its own
 * label and timer. Lookups are checked directly through ResolveHint or by what ShowHint and
 * ShowMenuHint leave in the label, the timer and the shared hint state. That state outlives a
 * test, so it is reset after each one.
 */
#include "mainwindow/Hints.h"

#include "foundation/FileHelpers.h"
#include "foundation/ShowStatus.h"
#include "support/ScopedProgramFolder.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QLabel>
#include <QTimer>

namespace {

// The label and timer are members because the hint bar is given their addresses; they must outlive
// each call that shows a hint or ticks.
class HintsTest : public ::testing::Test
{
protected:
    // The entries are chosen for their edges: OPEN continues in OPEN_1 but has no OPEN_2, SEARCH
    // holds one character, and LONG is too wide for the 200-pixel panel.
    void SetUp() override
    {
        QFile file(Hints::HelpFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[SEARCH]\r\nOPEN=Find listings\r\nOPEN_1=on the market\r\nOPEN_3=never read\r\n"
                   "SEARCH=x\r\nLONG=" +
                   QByteArray(200, 'w') + "\r\n");
        file.close();
        panel.resize(200, 20);
        Hints::InstallHintBar(&panel, &timer);
        Hints::hintState().HintsEnabled = true;
    }
    // Runs before the members are destroyed, so the shared state is reset while the label and
    // timer still exist.
    void TearDown() override { Hints::resetHintState(); }

    // A file that cannot be opened reads as empty, the same as an empty file.
    QByteArray helpBytes() const
    {
        QFile file(Hints::HelpFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    ScopedProgramFolder folder;
    QLabel panel;
    QTimer timer;
};

} // namespace

TEST_F(HintsTest, ResolvesValuesContinuationsAndMissingKeys)
{
    const QString file = Hints::HelpFile();
    // Continuations are joined with two spaces. The missing OPEN_2 ends the chain, so OPEN_3 is
    // not reached.
    EXPECT_EQ(Hints::ResolveHint(QStringLiteral("SEARCH"), QStringLiteral("OPEN"), file),
              QStringLiteral("Find listings  on the market"));
    // A value of one character is a value.
    EXPECT_EQ(Hints::ResolveHint(QStringLiteral("SEARCH"), QStringLiteral("SEARCH"), file),
              QStringLiteral("x"));
    const QString missing = QStringLiteral("Entry Required: Section: SELL Key: NEW_AD");
    EXPECT_EQ(Hints::ResolveHint(QStringLiteral("SELL"), QStringLiteral("NEW_AD"), file), missing);
    // The failed lookup has added the key with an empty value. The second lookup finds that empty
    // entry and still reports it as missing.
    EXPECT_TRUE(helpBytes().contains("[SELL]\r\nNEW_AD="));
    EXPECT_EQ(Hints::ResolveHint(QStringLiteral("SELL"), QStringLiteral("NEW_AD"), file), missing);
}

TEST_F(HintsTest, TheSameHintTwiceReadsTheFileOnce)
{
    Hints::ShowHint(QStringLiteral("SEARCH"), QStringLiteral("OPEN"));
    EXPECT_EQ(panel.text(), QStringLiteral("Find listings  on the market"));
    QFile::remove(Hints::HelpFile());
    Hints::ShowHint(QStringLiteral("SEARCH"), QStringLiteral("OPEN"));
    EXPECT_EQ(panel.text(), QStringLiteral("Find listings  on the market"));
    EXPECT_FALSE(QFile::exists(Hints::HelpFile()));
}

TEST_F(HintsTest, HintsOffReadAndWriteNothing)
{
    Hints::hintState().HintsEnabled = false;
    const QByteArray before = helpBytes();
    // This key is not in the file, so a lookup would add it and change the bytes compared below.
    Hints::ShowHint(QStringLiteral("SELL"), QStringLiteral("MISSING"));
    Hints::ShowMenuHint(QStringLiteral("E&xit"));
    EXPECT_EQ(helpBytes(), before);
    EXPECT_TRUE(panel.text().isEmpty());
}

TEST_F(HintsTest, MenuCaptionsMapToTheirKeysCutAtTheTab)
{
    EXPECT_EQ(Hints::MenuHintKey(QStringLiteral("E&xit\tCtrl+F4")), QStringLiteral("FILE_EXIT"));
    EXPECT_EQ(Hints::MenuHintKey(QStringLiteral("Go Online")), QStringLiteral("FILE_ONLINE"));
    EXPECT_EQ(Hints::MenuHintKey(QStringLiteral("&Chat\tF11")), QStringLiteral("TOOLS_CHAT"));
    EXPECT_EQ(Hints::MenuHintKey(QStringLiteral("Custom Categories")),
              QStringLiteral("TOOLS_CUSTOM"));
    EXPECT_TRUE(Hints::MenuHintKey(QStringLiteral("exit")).isEmpty()); // case counts
    EXPECT_TRUE(Hints::MenuHintKey(QStringLiteral("Quick Tour of Bazvin")).isEmpty());
    Hints::ShowMenuHint(QStringLiteral("Hints"));
    EXPECT_EQ(Hints::hintState().LastHintSection, QStringLiteral("MENUS"));
    EXPECT_EQ(Hints::hintState().LastHintKey, QStringLiteral("HELP_HINTS"));
}

TEST_F(HintsTest, ALongHintStandsStillThenScrollsOneCharacterATick)
{
    Hints::ShowHint(QStringLiteral("SEARCH"), QStringLiteral("LONG"));
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(timer.interval(), 2000);
    EXPECT_TRUE(panel.alignment().testFlag(Qt::AlignLeft));
    // A tick works on the label's current text, so a short text can stand in for the long one. The
    // first tick shortens the interval, appends a gap of 20 spaces and moves "a" behind it; the
    // next moves only "b".
    panel.setText(QStringLiteral("abc"));
    Hints::TimerHelp_Timer();
    EXPECT_EQ(timer.interval(), 100);
    EXPECT_EQ(panel.text(),
              QStringLiteral("bc") + QString(20, QLatin1Char(' ')) + QStringLiteral("a"));
    Hints::TimerHelp_Timer();
    EXPECT_EQ(panel.text(),
              QStringLiteral("c") + QString(20, QLatin1Char(' ')) + QStringLiteral("ab"));

    Hints::ShowHint(QStringLiteral("SEARCH"), QStringLiteral("SEARCH")); // short: centred, still
    EXPECT_FALSE(timer.isActive());
    EXPECT_TRUE(panel.alignment().testFlag(Qt::AlignHCenter));
}

TEST_F(HintsTest, AHostileHelpFileGivesBoundedTextsAndNeverAWrongKey)
{
    QFile file(Hints::HelpFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray bytes("[SEARCH]\r\nOPEN=" + QByteArray(5000, 'a') + "\r\n");
    for (int n = 1; n <= 300; ++n)
        bytes += "OPEN_" + QByteArray::number(n) + "=more\r\n";
    // The explicit length keeps the leading NULs, and 25 bytes end right after "x=y", leaving the
    // last line without a line ending.
    bytes += QByteArray("\0\0junk\xff\r\n[SELL\r\nTITLE=x=y\r\n", 25);
    file.write(bytes);
    file.close();
    const QString hint =
        Hints::ResolveHint(QStringLiteral("SEARCH"), QStringLiteral("OPEN"), Hints::HelpFile());
    // One value holds at most 255 characters; the continuations stop after a bound.
    EXPECT_TRUE(hint.startsWith(QString(255, QLatin1Char('a')) + QStringLiteral("  more")));
    // Each continuation adds 6 characters, so all 300 would give 255 + 1800 = 2055; the limit here
    // is 962.
    EXPECT_LT(hint.size(), 255 + 7 * 101);
}

// A hint file past its ceiling (an endless line, or a file grown beyond any real one) gives
// the hints of its first part, is never rewritten, and is reported once; NUL bytes in it cost
// only their own lines.
TEST_F(HintsTest, AHostileHintFileGivesWhatItsFirstPartHoldsAndIsLeftAsItIs)
{
    QStringList statuses;
    // The writer refers to a local list, so it must be removed before the test returns. The checks
    // in between are EXPECTs, which do not return early.
    SetStatusPanelWriter([&statuses](int panel, const QString& text) {
        if (panel == 1)
            statuses << text;
    });
    const QString file = Hints::HelpFile();
    const char raw[] = "[SEARCH]\r\nOPEN=Find\0listings\r\nNUL\0KEY=x\r\nAFTER=after\r\n";
    // Taking the size from the array keeps the text after the embedded NULs and drops only the
    // terminator.
    const QByteArray head(raw, sizeof raw - 1);
    const QByteArray endless = head + "FAR=" + QByteArray(2 * 1024 * 1024, 'w');
    QByteArray grown = head;
    // The loop ends above 1,048,576 bytes, so this FAR starts beyond that point, while in the
    // endless file FAR starts early but its line never ends.
    while (grown.size() <= 1024 * 1024)
        grown += "FILLER=" + QByteArray(100, 'f') + "\r\n";
    grown += "FAR=beyond the ceiling\r\n";
    for (const QByteArray& bytes : {endless, grown}) {
        TestFiles::write(file, bytes);
        EXPECT_EQ(Hints::ResolveHint("SEARCH", "AFTER", file), "after");
        EXPECT_FALSE(Hints::ResolveHint("SEARCH", "OPEN", file).isEmpty());
        EXPECT_EQ(Hints::ResolveHint("SEARCH", "FAR", file).toStdString(),
                  "Entry Required: Section: SEARCH Key: FAR");
        EXPECT_EQ(TestFiles::read(file), bytes) << "never written";
    }
    SetStatusPanelWriter(nullptr);
    // Six lookups over two files leave a single message.
    EXPECT_EQ(statuses, QStringList{"help.ini is larger than the program reads; only its first "
                                    "part was read, and the file is left as it is."});
}
