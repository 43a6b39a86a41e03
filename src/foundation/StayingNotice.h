#pragma once

// A message that stays on screen until the user has read it: the program's message box shown
// on top of the other windows, without blocking anything and without waiting, so the caller
// goes on at once and no later status text can replace the message. While one is open, a new
// message is added below the ones it shows.
//
// Offered to the question layer first (platform/Questions.h): with a script installed it is
// recorded there instead of shown. A program without widgets shows nothing.

#include <QString>

class MsgBoxForm;

// Shows `message` (CR LF starts a new line) with an "OK" button under `title`.
void ShowStayingNotice(const QString& message, const QString& title);

// The notice on screen, nullptr when none is open.
MsgBoxForm* OpenStayingNotice();

// Closes the notice on screen, if any.
void CloseStayingNotice();
