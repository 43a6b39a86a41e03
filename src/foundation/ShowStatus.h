#pragma once

// ShowStatus: the one way the program reports progress, a text in a panel of the frame
// window's status bar, optionally replaced by a follow-up text a moment later.

#include <functional>
#include <QString>

// Shows `text` in status panel `panel` (panels count from 1; 0 means panel 1, the main status
// panel). A text of exactly "1" is shown as "*1*". With `setFirst` false the text is not
// shown. A non-empty `followUp` replaces it once the clock has passed the next whole second
// plus one (see FollowUpDelayMs); messages are pumped meanwhile.
void ShowStatus(const QString& text, int panel = 0, const QString& followUp = QString(),
                bool setFirst = true);

// How long the first text stays before its follow-up, for a clock of `msecsSinceMidnight`:
// until the seconds-since-midnight clock is past the current time rounded to whole seconds
// (halves to the even second) plus one. Between half a second and one and a half seconds,
// also across midnight, where the wrapped deadline is only passed after the clock wraps too.
int FollowUpDelayMs(int msecsSinceMidnight);

// The frame window installs the writer that puts a text into a panel of its status bar.
using StatusPanelWriter = std::function<void(int panel, const QString& text)>;
void SetStatusPanelWriter(StatusPanelWriter writer);

// The text written last to a panel (also without a frame window, e.g. in tests).
QString StatusPanelText(int panel);
void ClearStatusPanelTexts();
