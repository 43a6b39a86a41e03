#pragma once

// The main window's layout as one pure function: from the frame window's size, the hint
// bar's state, the toolbar's height and the screen's twips per pixel to every laid-out
// control's rectangle, all in twips. Rectangles of controls inside a tab frame are relative
// to that frame; the tab frames and the banner are relative to the main window.

#include <QHash>
#include <QRect>
#include <QSize>
#include <QString>

namespace MainLayout {

struct Input
{
    int frameWidth = 0;  // the frame window's width, twips
    int frameHeight = 0; // the frame window's height, twips
    bool hintBarVisible = false;
    int toolbarHeight = 0; // twips
    int twipsPerPixelX = 15;
    int twipsPerPixelY = 15;
    // The Sell tab's editor is shown (the "Edit Listings" button reads anything but
    // "E&dit Listings").
    bool sellEditorShown = false;
    // Room that anchor controls' texts need beyond their design sizes, by control name,
    // twips: such a control takes the larger of the two, and the controls placed after it
    // move along.
    QHash<QString, QSize> minimumSizes;
};

struct Result
{
    // By control name: fraTab0 .. fraTab3, the buttons, frames, labels and grids of the
    // tabs, picBanner and ShockwaveFlash1.
    QHash<QString, QRect> rects;
    // The Sell editor's six frames are shown and "Apply Changes" is enabled.
    bool sellEditorShown = false;

    QRect rect(const QString& name) const { return rects.value(name); }
};

// The design sizes of the anchor controls (moved, never resized by the layout).
QSize designSize(const QString& name);

// LayoutMainWindow, with LayoutSellEdit or LayoutSellList for the Sell tab.
Result LayoutMainWindow(const Input& input);
// The Sell tab's two layouts on their own (the "Edit Listings" button switches them).
void LayoutSellEdit(const Input& input, Result& result);
void LayoutSellList(const Input& input, Result& result);

// The usable height H and the widths W and WS of the layouts.
int UsableHeight(const Input& input);
int UsableWidth(const Input& input);
int SellWidth(const Input& input);

} // namespace MainLayout
