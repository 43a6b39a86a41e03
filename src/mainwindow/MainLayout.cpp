/*
 * Turns the frame window's size, the hint bar's state, the toolbar height and the texts' minimum
 * sizes into one rectangle per control name, without touching a widget. Placer combines design and
 * minimum sizes and stores each rectangle in the Result, from which later steps take edges,
 * through the returned QRect or by name. Order therefore matters: a control is placed after those
 * it is aligned to, and the Sell editor's category frame has to be in the Result before the grids
 * under it are laid out. Grids then share the height that is left.
 */
#include "mainwindow/MainLayout.h"

#include <algorithm>

namespace {

// Taken off the frame height by UsableHeight: showing the hint bar costs 300 twips more.
constexpr int kHintBarRoom = 1350;
constexpr int kNoHintBarRoom = 1050;
constexpr int kGap = 15;       // between a tab's big button and the buttons beside it
constexpr int kFrameGap = 167; // between criteria frames
constexpr int kLeft = 30;      // the left of every control in a tab
constexpr int kLabelLeft = 197;
constexpr int kCriteriaTop = 980;
// A grid's label starts 200 twips higher, at 980, which is also kCriteriaTop.
constexpr int kGridTop = 1180;
// Shortens both the tab frames and the lower grids, so a lower grid ends exactly at its frame's
// bottom edge, H - 440. Changing it in one place but not the other would cut grids off or leave a
// strip.
constexpr int kBottomRoom = 440;

struct Design
{
    const char* name;
    int width;
    int height;
};

// A name given to Placer::at() needs a row here or an entry in minimumSizes; with neither, its
// size comes out as -1 x -1.
const Design kDesign[] = {
    {"btnSearch", 990, 920},         {"btnSaveSearch", 1215, 450},
    {"btnSaveAd", 1215, 450},        {"btnClearCriteria", 1230, 350},
    {"fraCategory", 1935, 1560},     {"fraKeywords", 2805, 960},
    {"fraPrice", 2790, 600},         {"fraLocation", 2805, 1560},
    {"fraSellerType", 1230, 1170},   {"btnAutomation", 990, 920},
    {"btnAutomate", 1215, 450},      {"btnSavedSettings", 1215, 450},
    {"btnNewAd", 990, 920},          {"btnEditListings", 1215, 450},
    {"btnApplyChanges", 1215, 450},  {"fraAdTitle", 2430, 645},
    {"fraAdDescription", 6675, 645}, {"fraAdCategory", 2430, 1350},
    {"fraAdPrice", 1575, 1350},      {"fraAdLocation", 3315, 1350},
    {"fraAdSellerType", 1460, 945},  {"btnTrafficSettings", 990, 920},
    {"btnTrafficCancel", 1215, 450}, {"btnTrafficClear", 1215, 450},
};

// Label heights: a label spans the 200 twips between its grid and what stands above.
constexpr int kLabelHeight = 200;

class Placer
{
public:
    Placer(const MainLayout::Input& input, MainLayout::Result& result)
        : m_input(input), m_result(result)
    {
    }

    // The design size, grown to the room the control's text needs.
    QSize size(const char* name) const
    {
        const QString key = QString::fromLatin1(name);
        // expandedTo takes the larger value per dimension: a design of 990 x 920 with a minimum of
        // 1200 x 500 gives 1200 x 920. A control without a minimum yields an invalid QSize of -1 x
        // -1, which leaves the design size as it is.
        return MainLayout::designSize(key).expandedTo(m_input.minimumSizes.value(key));
    }
    QRect at(const char* name, int left, int top)
    {
        const QSize sized = size(name);
        return put(name, QRect(left, top, sized.width(), sized.height()));
    }
    QRect put(const char* name, const QRect& rect)
    {
        // Inserting under an existing name replaces the rectangle, which lets the Sell tab be laid
        // out again in a Result that is already filled.
        m_result.rects.insert(QString::fromLatin1(name), rect);
        return rect;
    }
    QRect get(const char* name) const { return m_result.rects.value(QString::fromLatin1(name)); }

private:
    const MainLayout::Input& m_input;
    MainLayout::Result& m_result;
};

// One past the last row, unlike QRect::bottom(), which is one less: top 0 and height 920 give 920
// here and 919 there. Mixing the two would shift chained controls by a twip.
int bottomOf(const QRect& rect)
{
    return rect.top() + rect.height();
}

int rightOf(const QRect& rect)
{
    return rect.left() + rect.width();
}

// A tab's two stacked grids: the upper one half of the room, the lower one the rest.
void placeGridPair(Placer& place, int H, int W, const char* upperLabel, const char* upper,
                   int upperTop, const char* lowerLabel, const char* lower, int lowerGap,
                   int labelWidth)
{
    const int width = W - 210;
    // The gap is not deducted here, so it comes out of the lower grid. With H 9000 and upperTop
    // 1180, this is (9000 - 1180 - 440) / 2 = 3690, and the upper grid ends at 4870.
    const int upperHeight = (H - upperTop - kBottomRoom) / 2;
    const QRect upperRect = place.put(upper, QRect(kLeft, upperTop, width, upperHeight));
    place.put(upperLabel, QRect(kLabelLeft, upperTop - 200, labelWidth, kLabelHeight));
    // lowerGap runs from grid to grid and includes the label's 200 twips: at 200 the label touches
    // the upper grid, at 400 there are 200 blank twips above it.
    const int labelTop = bottomOf(upperRect) + lowerGap - 200;
    place.put(lowerLabel, QRect(kLabelLeft, labelTop, labelWidth, kLabelHeight));
    const int lowerTop = labelTop + 200;
    // Takes the remainder, including a twip lost in the halving. In the example with a gap of 200,
    // lowerTop is 5070 and the height 9000 - 5070 - 440 = 3490.
    place.put(lower, QRect(kLeft, lowerTop, width, H - lowerTop - kBottomRoom));
}

void layoutSell(const MainLayout::Input& input, MainLayout::Result& result, bool editor)
{
    Placer place(input, result);
    const int H = MainLayout::UsableHeight(input);
    const int WS = MainLayout::SellWidth(input);
    result.sellEditorShown = editor;
    const int width = WS - 230;
    // The editor case reads fraAdCategory from the Result, so LayoutMainWindow must have placed
    // it. A missing entry has height 0 and would put the grid at 200, over the editor frames. At
    // design sizes the frame ends at 1625 + 1350 = 2975 and the grid starts at 3175.
    const int activeTop = editor ? bottomOf(place.get("fraAdCategory")) + 200 : kGridTop;
    const int activeHeight = (H - activeTop - kBottomRoom) / 2;
    const QRect active = place.put("listActiveAds", QRect(kLeft, activeTop, width, activeHeight));
    place.put("lblActive", QRect(kLabelLeft, activeTop - 200, width, kLabelHeight));
    const int inactiveTop = bottomOf(active) + 200;
    place.put("lblInactive", QRect(kLabelLeft, bottomOf(active), width, kLabelHeight));
    place.put("listInactiveAds", QRect(kLeft, inactiveTop, width, H - inactiveTop - kBottomRoom));
}

} // namespace

namespace MainLayout {

QSize designSize(const QString& name)
{
    for (const Design& design : kDesign)
        if (name == QLatin1String(design.name))
            return QSize(design.width, design.height);
    // The invalid size means an unknown name; the comparison above is exact and case-sensitive.
    return QSize();
}

int UsableHeight(const Input& input)
{
    return input.frameHeight - (input.hintBarVisible ? kHintBarRoom : kNoHintBarRoom);
}

int UsableWidth(const Input& input)
{
    return input.frameWidth - 50;
}

// 150 twips less than UsableWidth. With their own margins, the Sell grids of a 12000 wide frame
// are 11570 wide, those of the other tabs 11740.
int SellWidth(const Input& input)
{
    return input.frameWidth - 200;
}

void LayoutSellEdit(const Input& input, Result& result)
{
    layoutSell(input, result, true);
}

// Rewrites the two grids, their labels and sellEditorShown; editor frames already in the Result
// keep their rectangles, so the flag, not a missing entry, tells that they are hidden.
void LayoutSellList(const Input& input, Result& result)
{
    layoutSell(input, result, false);
}

Result LayoutMainWindow(const Input& input)
{
    Result result;
    Placer place(input, result);
    const int H = UsableHeight(input);
    const int W = UsableWidth(input);

    // Tab frames.
    for (int tab = 0; tab < 4; ++tab) {
        const QByteArray name = "fraTab" + QByteArray::number(tab);
        place.put(name.constData(), QRect(50, input.toolbarHeight + 50, W - 100, H - kBottomRoom));
    }

    // Sell tab: buttons and editor frames, then its grids by the editor's mode.
    const QRect newAd = place.at("btnNewAd", kLeft, 0);
    const QRect edit = place.at("btnEditListings", rightOf(newAd) + kGap, 0);
    // Aligned to the big button's bottom edge: 920 - 450 = 470, or higher up when its own text
    // needs more height.
    place.at("btnApplyChanges", edit.left(),
             bottomOf(newAd) - place.size("btnApplyChanges").height());
    const QRect title = place.at("fraAdTitle", kLeft, kCriteriaTop);
    const QRect description =
        place.at("fraAdDescription", rightOf(title) + kFrameGap, kCriteriaTop);
    const QRect category = place.at("fraAdCategory", kLeft, bottomOf(description));
    const QRect price = place.at("fraAdPrice", rightOf(category) + kFrameGap, category.top());
    const QRect location = place.at("fraAdLocation", rightOf(price) + kFrameGap, category.top());
    place.at("fraAdSellerType", rightOf(location) + kFrameGap, category.top());
    // Has to follow the editor frames, because the editor layout reads the category frame's
    // bottom.
    if (input.sellEditorShown)
        LayoutSellEdit(input, result);
    else
        LayoutSellList(input, result);

    // Search tab criteria.
    // The Keyword(s) and "Price is..." frames stand beside the Category frame, one above
    // the other: grown taller, they make it taller too.
    const int besideHeight = place.size("fraKeywords").height() + place.size("fraPrice").height();
    QSize categorySize = place.size("fraCategory");
    // At design sizes 960 + 600 equals the category's 1560. If the keywords frame needs 1100, the
    // category grows to 1700 and the price frame, aligned to its bottom, starts at 2080, just
    // where the keywords frame ends.
    categorySize.setHeight(std::max(categorySize.height(), besideHeight));
    const QRect searchCategory =
        place.put("fraCategory", QRect(QPoint(kLeft, kCriteriaTop), categorySize));
    const int besideCategory = rightOf(searchCategory) + kFrameGap;
    place.at("fraKeywords", besideCategory, kCriteriaTop);
    const QRect priceFrame = place.at("fraPrice", besideCategory,
                                      bottomOf(searchCategory) - place.size("fraPrice").height());
    const QRect searchLocation =
        place.at("fraLocation", rightOf(priceFrame) + kFrameGap, kCriteriaTop);
    const QRect sellerType =
        place.at("fraSellerType", rightOf(searchLocation) + kFrameGap, kCriteriaTop);
    place.at("btnClearCriteria", sellerType.left(), bottomOf(sellerType) + 20);

    // Search tab buttons.
    const QRect search = place.at("btnSearch", kLeft, 0);
    const QRect saveSearch = place.at("btnSaveSearch", rightOf(search) + kGap, 0);
    place.at("btnSaveAd", saveSearch.left(), bottomOf(search) - place.size("btnSaveAd").height());

    // Search tab grids.
    const int resultsTop = bottomOf(searchCategory) + 200;
    placeGridPair(place, H, W, "lblSearchResults", "listResults", resultsTop, "lblCurrentAds",
                  "listDownloaded", 200, W - 210);

    // Saved tab: its buttons stand where the Search tab's do.
    place.at("btnAutomation", kLeft, 0);
    const QRect automate = place.at("btnAutomate", rightOf(search) + kGap, search.top());
    place.at("btnSavedSettings", automate.left(),
             bottomOf(search) - place.size("btnSavedSettings").height());
    placeGridPair(place, H, W, "lblSavedSearches", "listsrchhist", kGridTop, "lblSavedAds",
                  "listSavedAds", 200, W - 210);

    // Traffic tab: the uploads label stands 200 below the upper grid, its grid 200 below it.
    place.at("btnTrafficSettings", kLeft, 0);
    placeGridPair(place, H, W, "lblDownloads", "listDownloads", kGridTop, "lbl_Upload",
                  "listUploads", 400, W - 210);
    const QRect cancel = place.at("btnTrafficCancel", rightOf(search) + kGap, search.top());
    place.at("btnTrafficClear", saveSearch.left(),
             bottomOf(search) - place.size("btnTrafficClear").height());
    (void)cancel;

    // Banner, beside the Search tab's buttons, 468 x 60 pixels.
    const QRect banner(rightOf(saveSearch) + 30 + 100, input.toolbarHeight + 52,
                       468 * input.twipsPerPixelX, 60 * input.twipsPerPixelY);
    place.put("picBanner", banner);
    place.put("ShockwaveFlash1", QRect(0, 0, banner.width(), banner.height()));
    return result;
}

} // namespace MainLayout
