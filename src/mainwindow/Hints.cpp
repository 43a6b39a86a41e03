/*
 * Turns a section and key into a text from help.ini and puts it in the bar's label, scrolling it
 * by timer when it is wider than the label. One static HintState joins the parts: ShowHint empties
 * its tag and starts the timer, and the ticks build the tag again from the new text. The label and
 * timer are borrowed, so their owner must clear both pointers when it destroys them.
 */
#include "mainwindow/Hints.h"

#include "foundation/FileHelpers.h"
#include "platform/CodePage.h"
#include "platform/ProgramFolder.h"

#include <QFontMetrics>
#include <QLabel>
#include <QTimer>

namespace {

constexpr int kFirstDelayMs = 2000;
constexpr int kTickMs = 100;
// Continuation keys read for one hint at most (help.ini is a file the user can edit).
constexpr int kMaxContinuations = 100;

struct MenuHint
{
    const char* caption;
    const char* key;
};

// Captions are compared whole, "&" included, so a menu text changed in the main window needs the
// same change here or its item shows no hint.
const MenuHint kMenuHints[] = {
    {"&File", "FILE"},
    {"E&xit", "FILE_EXIT"},
    {"Hide Bazvin", "FILE_HIDE"},
    {"Go Offline", "FILE_OFFLINE"},
    {"Go Online", "FILE_ONLINE"},
    {"&Help", "HELP"},
    {"About Bazvin", "HELP_ABOUT"},
    {"Report Bug", "HELP_REPORTBUG"},
    {"Help on the Web", "HELP_HELPF1"},
    {"Hints", "HELP_HINTS"},
    {"Recommend to a friend", "TOOLS_RECOMMEND"},
    {"&Tools", "TOOLS"},
    {"&Chat", "TOOLS_CHAT"},
    {"&Settings", "TOOLS_SETTINGS"},
    {"New Ad", "TOOLS_NEW"},
    {"Delete Ad", "TOOLS_DELETE"},
    {"Custom Categories", "TOOLS_CUSTOM"},
};

// The ini functions take section, key and value as code page bytes, hence the conversion on the
// way in and out.
QByteArray bytes(const QString& text)
{
    return CodePage::fromUnicode(text);
}

QString readValue(const QString& section, const QString& key, const QString& file)
{
    return CodePage::toUnicode(FileHelpers::ReadIniValue(bytes(section), bytes(key), file));
}

} // namespace

namespace Hints {

HintState& hintState()
{
    static HintState state;
    return state;
}

void resetHintState()
{
    hintState() = HintState{};
}

void InstallHintBar(QLabel* panel, QTimer* timerHelp)
{
    HintState& state = hintState();
    state.panel = panel;
    state.TimerHelp = timerHelp;
    state.panelTag.clear();
}

QString HelpFile()
{
    return ProgramFolder::file(QStringLiteral("help.ini"));
}

QString ResolveHint(const QString& section, const QString& key, const QString& iniFile)
{
    QString text = readValue(section, key, iniFile);
    if (text.isEmpty()) {
        // The empty value leaves an entry in help.ini to be filled in; until then the key reads as
        // empty and this branch runs again.
        FileHelpers::WriteIniValue(bytes(section), bytes(key), QByteArray(), iniFile);
        return QStringLiteral("Entry Required: Section: ") + section + QStringLiteral(" Key: ") +
               key;
    }
    for (int n = 1; n <= kMaxContinuations; ++n) {
        const QString more =
            readValue(section, key + QLatin1Char('_') + QString::number(n), iniFile);
        if (more.isEmpty())
            break;
        text += QStringLiteral("  ") + more;
    }
    return text;
}

void ShowHint(const QString& section, const QString& key)
{
    HintState& state = hintState();
    if (!state.HintsEnabled)
        return;
    // Leaving before the timer is stopped lets a long hint scroll on while mouse moves ask for the
    // same pair.
    if (section == state.LastHintSection && key == state.LastHintKey)
        return;
    if (state.TimerHelp)
        state.TimerHelp->stop();
    const QString hint = ResolveHint(section, key, HelpFile());
    state.LastHintSection = section;
    state.LastHintKey = key;
    // An empty tag tells the next tick that the text in the label still lacks its 20 blanks.
    state.panelTag.clear();
    if (!state.panel)
        return;
    state.panel->setText(hint);
    const int width = QFontMetrics(state.panel->font()).horizontalAdvance(hint);
    if (width > state.panel->contentsRect().width()) {
        if (state.TimerHelp)
            state.TimerHelp->start(kFirstDelayMs);
        state.panel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    } else {
        state.panel->setAlignment(Qt::AlignCenter);
    }
}

QString StripAfterTab(const QString& text)
{
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    return tab < 0 ? text : text.left(tab);
}

QString MenuHintKey(const QString& caption)
{
    const QString cut = StripAfterTab(caption);
    for (const MenuHint& hint : kMenuHints)
        if (cut == QLatin1String(hint.caption))
            return QString::fromLatin1(hint.key);
    return QString();
}

void ShowMenuHint(const QString& caption)
{
    const QString key = MenuHintKey(caption);
    if (!key.isEmpty())
        ShowHint(QStringLiteral("MENUS"), key);
}

void TickerStep(QString& text, QString& tag)
{
    // With "abc" the tag becomes "abc" and 20 blanks, and the first tick leaves "bc", 20 blanks
    // and "a"; after 23 ticks the text stands at its start again.
    if (tag.isEmpty()) {
        tag = text + QString(20, QLatin1Char(' '));
        text = tag;
    }
    if (!text.isEmpty())
        text = text.mid(1) + text.left(1);
    else
        text = tag;
}

void TimerHelp_Timer()
{
    HintState& state = hintState();
    // The first tick comes after ShowHint's 2000 ms; this shortens the wait for the ones that
    // follow.
    if (state.TimerHelp)
        state.TimerHelp->setInterval(kTickMs);
    if (!state.panel)
        return;
    QString text = state.panel->text();
    TickerStep(text, state.panelTag);
    state.panel->setText(text);
}

} // namespace Hints
