#pragma once

// Picking an entry of a drop-down list, as opposed to stepping through it: a click or Return
// in the open list picks the entry, and so does Return on the closed list; the arrows and the
// wheel over the closed list choose entry after entry (the list's `activated`) without
// picking any. A cascade of lists opens the next one on a pick only, so that a keyboard user
// can step through a closed list.

#include <functional>

class QComboBox;

// Calls `picked` after the list's own `activated` handlers, each time the user picks an entry
// of `combo`. Return on the closed list first chooses the entry it shows, as a click on it in
// the open list would.
void OnEntryPicked(QComboBox* combo, std::function<void()> picked);
