#pragma once

// What a screen reader says for a control. Buttons, options and check boxes are named by
// their captions and text boxes by the label that names them (Qt reads both); the helpers
// here link labels to their controls and name what no caption or label names. Code names
// stay object names and are never heard.
//
// A drop-down list is named by its current entry on this desktop's accessibility bridge,
// whatever name it is given: a person learns what it is for from the label linked to it
// ("labelled by"), so every picker has a label of its own.

#include <functional>
#include <QString>

class QComboBox;
class QFormLayout;
class QLabel;
class QWidget;

namespace AccessibleNames {

// `text` without its access-key marks ("Sa&ve Search" is "Save Search", "&&" is "&").
QString WithoutAccessKeys(const QString& text);

// `text` as a screen reader should say it: without access-key marks, its line breaks said as
// blanks, trimmed ("Number of concurrent transfers\r\n(uploads/downloads):" is said on one
// line).
QString Spoken(const QString& text);

// `label` names `control`: a screen reader says the label's text for it, and the label's
// access key moves the focus to it. Grids, lists and trees, which take no name from a label,
// are given the label's text as it is now, and so is every control whose label is written
// over several lines (the bridge would read the line breaks out).
void LinkLabel(QLabel* label, QWidget* control);

// Links the label of every row of `form` to the field of its row.
void LinkFormLabels(QFormLayout* form);

// A picker that has no label beside it (the frame's title names the group) gets a label of
// its own, not drawn, that names it.
QLabel* AddHiddenLabel(QComboBox* picker, const QString& text);

// Names a control that no caption or label names, by what a person knows it as.
void SetName(QWidget* control, const QString& text);

// Every titled frame (group box) inside `window` is heard by its own title. Left alone, the
// bridge names a frame inside another frame, and the options in it, by the outer frame's
// title.
void NameFramesByTitle(QWidget* window);

// A control drawn as a picture that acts on a click (the status bar's online lamp) is heard
// as a button named by its tool tip, which tells its state, and has the click as its "Press"
// action: `press` runs what the click runs.
void ActAsButton(QWidget* control, std::function<void()> press);

} // namespace AccessibleNames
