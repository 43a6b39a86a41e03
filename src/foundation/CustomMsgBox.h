#pragma once

// CustomMsgBox: the program's own message box, for questions the plain box cannot ask. Up to
// three buttons with the caller's captions, a countdown that presses the right button, a
// "Do not show this message again." check box remembered in the settings, a help page on F1,
// and a top-most mode that blocks nothing.
//
// Every call first offers itself to the question layer (platform/Questions.h), so tests answer
// it from a script; a message suppressed by its stored flag is not asked at all.

#include <functional>
#include <QString>
#include <QUrl>

class QWidget;

// Returns 1 for `btn1` (the right button; also the answer of an expired countdown, of the
// close box and of a suppressed message), 2 for `btn2` (middle), 3 for `btn3` (left).
//
// `pfrm` owns the box (modal over it) and gives the title when `Title` is empty. CR LF in
// `Message` starts a new line. Empty captions hide `btn2` and `btn3`. `Seconds` above 0 starts
// the countdown. A non-empty `DontShowKey` shows the check box, set to `DontShowDefault`
// (0 or 1), and stores its state under that key as "0" or "1" when the box closes; a stored
// true flag suppresses the box. `HelpFile` is the page F1 opens. `OnTop` shows the box without
// blocking, on top of all windows.
qint16 CustomMsgBox(QWidget* pfrm, const QString& Message, const QString& Button1Caption,
                    const QString& Button2Caption = QString(),
                    const QString& Button3Caption = QString(), const QString& Title = QString(),
                    qint16 Seconds = 0, const QString& DontShowKey = QString(),
                    const QString& HelpFile = QString(), qint16 DontShowDefault = 0,
                    bool OnTop = false);

// Opens a help page (a site-relative web page path); the main window installs the program's
// web page opener, until then the page is handed to the shell.
using HelpPageOpener = std::function<void(const QString& page)>;

// The message box's shared state, reached through one accessor so tests can reset it.
struct CustomMsgBoxGlobals
{
    HelpPageOpener openHelpPage;
    // One countdown second, in milliseconds (tests shorten it).
    int countdownTickMs = 1000;
};
CustomMsgBoxGlobals& customMsgBoxGlobals();
void ResetCustomMsgBoxGlobals();

// The stored don't-show flag under `key` (a missing or unreadable value is false), and its
// store as "1" or "0".
bool DontShowFlag(const QString& key);
void StoreDontShowFlag(const QString& key, bool dontShow);

// The address the shell is given for a help page when no opener is installed: a full
// address as it is, a site-relative page on the program's built-in web host.
QUrl HelpPageAddress(const QString& page);

// Opens `page` through the installed help opener, or the shell when none is installed.
void OpenHelpPage(const QString& page);
