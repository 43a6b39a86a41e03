#pragma once

// The Settings dialog's rules that need no window: the checks its boxes make when the focus
// leaves them, the automation slider's snapping, and the tab it opens on.

#include <QString>

namespace SettingsChecks {

// What a box's check decided: accepted, or a message to show and the text to put back.
struct Verdict
{
    bool accepted = true;
    QString message;
    QString replacement;
};

// The listening port: empty (the default port) or a whole number from 12000 to 13000.
Verdict CheckListenPort(const QString& text);
// The largest file to download: any number.
Verdict CheckMaxFileMB(const QString& text);
// The number of concurrent transfers: empty (the default 5) or digits only.
Verdict CheckMaxTransfers(const QString& text);

// The automation interval snapped to the nearest multiple of 30 (a half to the even one).
int SnapMinutes(int minutes);

// The page the dialog opens on (0 User Information, 1 Automation, 2 Chat, 3 Traffic) for the
// main window's current tab (0 Search, 1 Saved, 2 Sell, 3 Traffic).
int InitialPage(int mainWindowTab);

} // namespace SettingsChecks
