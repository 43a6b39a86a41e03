#pragma once

// Small window helpers shared by every window of the program, and the conversion between
// the twips in which the windows' designs are given and the screen's pixels.

class QWidget;

// Pixels for a length in twips at a logical resolution of `dpi` (1440 twips to the inch),
// rounded half to even.
int TwipsToPixels(double twips, double dpi);
// The same at the primary screen's logical resolution, across and down.
int TwipsToPixelsX(double twips);
int TwipsToPixelsY(double twips);
// Whole twips per screen pixel, across and down (15 at 96 dots per inch).
int TwipsPerPixelX();
int TwipsPerPixelY();

// Puts `window` into the top-most layer of the desktop without moving or resizing it.
void MakeTopmost(QWidget* window);

// Opens the list of a combo box holding two or more items. Returns whether the list was
// opened; any other control, or a combo box with fewer items, is left alone.
bool DropDownCombo(QWidget* control);

// The index of the list box item under the point (`x`, `y`), in twips relative to the list's
// client area, or -1. Only items in view can be hit; an item's rectangle includes its right
// and bottom edges, so a point on the line between two items hits the upper one.
int ListIndexAt(QWidget* control, float x, float y);

// Bound to commands that are kept but do nothing.
void DoNothing();
