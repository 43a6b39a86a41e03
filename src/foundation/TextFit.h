#pragma once

// Room for a control's text. The windows' designs give sizes for the font they were drawn
// with; the desktop's font may need more. These helpers measure what a caption needs in the
// control's own font and grow a control, and a hand-placed frame around it, to that room, so
// that no caption is cut while the design's arrangement stays as it is.

#include <QSize>

class QWidget;

namespace TextFit {

// The size in pixels that the control needs to show its whole text: labels (one line, or a
// word-wrapped label's height at its width), push buttons, check boxes, options and a frame's
// title. An invalid size for other controls and for controls without text.
QSize TextRoom(const QWidget& control);

// The height the text itself takes in the control (lines times the font's line height),
// without the control's margins; 0 when it has no text.
int TextHeight(const QWidget& control);

// Grows `control` to its text's room, never shrinking it. Returns the growth.
QSize GrowToText(QWidget& control);

// Fits the children of a container placed by hand (one without a layout manager), seen at
// `designSize` (pixels): every text control grows to its text, the controls that stand after
// it in its row move right by as much (and those below it in its column move down), frames
// inside it are fitted first, and the container's size grows by what its contents outgrew,
// keeping their margins. Returns the container's fitted size (at least `designSize`); the
// container itself is not resized.
QSize FitPlacedChildren(QWidget& container, const QSize& designSize);

// Every line box inside `window` shows the start of a text that code puts there while the box
// is not being edited (a box otherwise shows the end, where its cursor stands).
void ShowStartOfBoxes(QWidget& window);

} // namespace TextFit
