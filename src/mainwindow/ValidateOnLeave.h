#pragma once

// The check a box makes when the focus leaves it for another control of its window: the
// check runs once the focus has moved, and a check that refuses puts the focus back into
// the box and makes the box's window the active one again, and a button pressed to leave
// it does not click. Messages the check shows take the focus without starting the check
// again, and switching to another window checks nothing.

#include <functional>

class QWidget;

void ValidateOnLeave(QWidget* box, std::function<bool()> check);

// Runs at once the check of the box inside `scope` that the focus has just left (its check
// not run yet) or, failing that, of the box that has the focus; true when there is none or
// it accepts. A command that reads checked boxes calls it first and stops on false: an
// access key clicks without moving the focus, and a quick click ends before the check on
// leaving has run.
bool CheckFocusedBox(QWidget* scope);
