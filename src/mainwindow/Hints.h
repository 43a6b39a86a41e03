#pragma once

// The hint bar: a one-line bar at the bottom of the frame window that explains whatever
// the mouse rests on. The texts come from help.ini in the program folder, by section and
// key, read when needed; a hint wider than the bar scrolls through it like a ticker.
// ShowHint is the one entry point of every hover handler of the program.

#include <QString>

class QLabel;
class QTimer;

namespace Hints {

struct HintState
{
    // True while the hint bar is shown.
    bool HintsEnabled = false;
    // The section and key of the hint shown last.
    QString LastHintSection;
    QString LastHintKey;
    // The bar's panel 1 (its text is the visible hint, its tag the scrolling copy) and the
    // main window's ticker TimerHelp; none until the main window installs them.
    QLabel* panel = nullptr;
    QTimer* TimerHelp = nullptr;
    QString panelTag;
};

HintState& hintState();
void resetHintState();

// The panel and ticker that ShowHint writes to (nullptr for none).
void InstallHintBar(QLabel* panel, QTimer* timerHelp);

// help.ini in the program folder (copied there from the shipped files when missing).
QString HelpFile();

// The hint of the pair: the key's value and its continuation keys' values ("KEY_1",
// "KEY_2", ...; up to the first empty one), joined by two blanks. A missing key is written
// back with an empty value and gives the "Entry Required" text.
QString ResolveHint(const QString& section, const QString& key, const QString& iniFile);

// Shows the hint of the pair; nothing while hints are off or when the pair is shown already.
void ShowHint(const QString& section, const QString& key);

// The text before the first TAB, or the whole text.
QString StripAfterTab(const QString& text);
// The "MENUS" key of a menu item's caption (cut at its first TAB); empty for any other.
QString MenuHintKey(const QString& caption);
// Shows the hint of a highlighted menu item.
void ShowMenuHint(const QString& caption);

// One tick of the ticker: 100 ms from now on, and the text moved left by one character
// with 20 blanks between its end and its next start.
void TimerHelp_Timer();

// Pure form of one tick, for the panel's text and tag.
void TickerStep(QString& text, QString& tag);

} // namespace Hints
