#pragma once

// The check a box makes when the focus leaves it for another control of its window: the
// check runs once the focus has moved, and a check that refuses puts the focus back into
// the box, and a button pressed to leave it does not click. Messages the check shows take
// the focus without starting the check again, and switching to another window checks nothing.

#include <functional>

class QWidget;

void ValidateOnLeave(QWidget* box, std::function<bool()> check);
