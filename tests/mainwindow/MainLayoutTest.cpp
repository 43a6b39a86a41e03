/*
 * Checks the main window's layout as pure arithmetic, with no widgets: an Input goes in, and the
 * Result gives a rectangle for each control name. The tests share one frame of 12000 by 9000 twips
 * and change one thing at a time, such as the hint bar, the sell editor or the minimum sizes.
 * Because the frame is the same, figures can be compared between tests, and the recurring 7510 is
 * the usable height of 7950 less a margin of 440.
 */
#include "mainwindow/MainLayout.h"

#include <gtest/gtest.h>

namespace {

// Minimum sizes are left unset, so controls keep their design sizes unless a test adds some.
MainLayout::Input frame12000x9000(bool hints = false, bool editor = false)
{
    MainLayout::Input input;
    input.frameWidth = 12000;
    input.frameHeight = 9000;
    input.hintBarVisible = hints;
    input.toolbarHeight = 600;
    input.sellEditorShown = editor;
    return input;
}

// A negative width is skipped like a negative height, while left and top are compared for every
// entry.
struct Expected
{
    const char* name;
    int left;
    int top;
    int width;
    int height; // -1: not checked (design size)
};

void expectRects(const MainLayout::Result& result, std::initializer_list<Expected> expected)
{
    for (const Expected& e : expected) {
        // Adds the control's name to each failure, since all entries share the same check lines.
        SCOPED_TRACE(e.name);
        const QRect r = result.rect(QString::fromLatin1(e.name));
        EXPECT_EQ(r.left(), e.left);
        EXPECT_EQ(r.top(), e.top);
        if (e.width >= 0) {
            EXPECT_EQ(r.width(), e.width);
        }
        if (e.height >= 0) {
            EXPECT_EQ(r.height(), e.height);
        }
    }
}

} // namespace

// The upper grid takes half of what is left below its top: for listResults (7950 - 2740 - 440) / 2
// = 2385. Its end at 5125 is where the next label stands, the lower grid starts 200 further down
// at 5325, and it takes the rest, 7950 - 5325 - 440 = 2185.
TEST(MainLayout, HintBarHiddenGivesTheWorkedFigures)
{
    const MainLayout::Input input = frame12000x9000();
    EXPECT_EQ(MainLayout::UsableHeight(input), 7950);
    EXPECT_EQ(MainLayout::UsableWidth(input), 11950);
    const auto result = MainLayout::LayoutMainWindow(input);
    expectRects(result, {
                            {"fraTab0", 50, 650, 11850, 7510},
                            {"fraTab3", 50, 650, 11850, 7510},
                            {"listResults", 30, 2740, 11740, 2385},
                            {"lblSearchResults", 197, 2540, -1, -1},
                            {"listDownloaded", 30, 5325, 11740, 2185},
                            {"lblCurrentAds", 197, 5125, -1, -1},
                            {"listActiveAds", 30, 1180, 11570, 3165},
                            {"listInactiveAds", 30, 4545, 11570, 2965},
                            {"listsrchhist", 30, 1180, 11740, 3165},
                            {"listSavedAds", 30, 4545, 11740, 2965},
                        });
    EXPECT_FALSE(result.sellEditorShown);
}

// The usable height falls from 7950 to 7650. Each grid loses 150, and the lower one also starts
// 150 higher, at 5175, so it ends at 7210 instead of 7510.
TEST(MainLayout, ShowingTheHintBarTakes300FromTheGrids)
{
    const auto result = MainLayout::LayoutMainWindow(frame12000x9000(true));
    expectRects(result, {
                            {"listResults", 30, 2740, 11740, 2235},
                            {"listDownloaded", 30, 5175, 11740, 2035},
                        });
}

// Columns stand 167 apart: Category ends at 30 + 1935 = 1965 and the next column starts at 2132.
// Location follows the Price frame, 2132 + 2790 + 167 = 5089, and not the slightly wider Keywords
// frame. Keywords and Price together are as tall as Category, 960 + 600 = 1560.
TEST(MainLayout, SearchCriteriaRowAtDesignSizes)
{
    const auto result = MainLayout::LayoutMainWindow(frame12000x9000());
    expectRects(result, {
                            {"fraCategory", 30, 980, 1935, 1560},
                            {"fraKeywords", 2132, 980, 2805, 960},
                            {"fraPrice", 2132, 1940, 2790, 600},
                            {"fraLocation", 5089, 980, 2805, 1560},
                            {"fraSellerType", 8061, 980, 1230, 1170},
                            {"btnClearCriteria", 8061, 2170, 1230, 350},
                            {"btnSearch", 30, 0, 990, 920},
                            {"btnSaveSearch", 1035, 0, 1215, 450},
                            {"btnSaveAd", 1035, 470, 1215, 450},
                            // The Saved and Traffic buttons stand where the Search tab's do.
                            {"btnAutomation", 30, 0, -1, -1},
                            {"btnAutomate", 1035, 0, -1, -1},
                            {"btnSavedSettings", 1035, 470, -1, -1},
                            {"btnTrafficCancel", 1035, 0, -1, -1},
                            {"btnTrafficClear", 1035, 470, -1, -1},
                        });
}

// In list mode the grids start at 1180; the editor pushes them down to 3175. The second row of
// frames starts at 980 + 645 = 1625 and its tallest frames end at 2975, where the label stands,
// with the grid 200 below it. The upper grid's height is 4335 / 2, which integer division makes
// 2167; the lower grid gets the remainder, 1968, so both still end at 7510.
TEST(MainLayout, SellEditorModesPlaceTheGridsAndFrames)
{
    const auto list = MainLayout::LayoutMainWindow(frame12000x9000(false, false));
    EXPECT_FALSE(list.sellEditorShown);
    const auto edit = MainLayout::LayoutMainWindow(frame12000x9000(false, true));
    EXPECT_TRUE(edit.sellEditorShown);
    // Editor frames: Title and Description in a row, the rest under the Description frame.
    expectRects(edit, {
                          {"fraAdTitle", 30, 980, 2430, 645},
                          {"fraAdDescription", 2627, 980, 6675, 645},
                          {"fraAdCategory", 30, 1625, 2430, 1350},
                          {"fraAdPrice", 2627, 1625, 1575, 1350},
                          {"fraAdLocation", 4369, 1625, 3315, 1350},
                          {"fraAdSellerType", 7851, 1625, 1460, 945},
                          {"btnEditListings", 1035, 0, -1, -1},
                          {"btnApplyChanges", 1035, 470, -1, -1},
                          // Grids below the editor share the rest of the height.
                          {"lblActive", 197, 2975, 11570, -1},
                          {"listActiveAds", 30, 3175, 11570, (7950 - 3175 - 440) / 2},
                          {"listInactiveAds", 30, 3175 + 2167 + 200, 11570,
                           7950 - (3175 + 2167 + 200) - 440},
                      });
}

// Here the label stands 200 below the upper grid and the lower grid another 200 below that, unlike
// the other tabs, where the label follows the grid at once.
TEST(MainLayout, TrafficLowerGridStarts400BelowTheUpperOne)
{
    const auto result = MainLayout::LayoutMainWindow(frame12000x9000());
    const QRect downloads = result.rect(QStringLiteral("listDownloads"));
    const QRect uploadsLabel = result.rect(QStringLiteral("lbl_Upload"));
    const QRect uploads = result.rect(QStringLiteral("listUploads"));
    EXPECT_EQ(downloads.top(), 1180);
    EXPECT_EQ(uploadsLabel.top(), downloads.top() + downloads.height() + 200);
    EXPECT_EQ(uploads.top(), downloads.top() + downloads.height() + 400);
    // Adds top and height because QRect::bottom() is one less than that sum.
    EXPECT_EQ(uploads.top() + uploads.height(), 7950 - 440);
}

TEST(MainLayout, BannerIs468By60PixelsBesideTheSearchButtons)
{
    MainLayout::Input input = frame12000x9000();
    // At 15 twips a pixel, 468 by 60 pixels become 7020 by 900. The left edge is the end of the
    // Save Search button plus 130: 1035 + 1215 + 130 = 2380.
    input.twipsPerPixelX = 15;
    input.twipsPerPixelY = 15;
    const auto result = MainLayout::LayoutMainWindow(input);
    expectRects(result, {
                            {"picBanner", 2380, 652, 7020, 900},
                            {"ShockwaveFlash1", 0, 0, 7020, 900},
                        });
}

// A minimum size only ever enlarges: each side is the larger of the design size and the minimum,
// so Location becomes 3105 wide but stays 1560 tall. What stands to its right moves by the same
// 300, from 8061 to 8361. Keywords, 140 taller, moves Price from 1940 to 2080 and the results grid
// from 2740 to 2880.
TEST(MainLayout, ControlsWhoseTextNeedsMoreRoomGrowAndTheRowMovesAlong)
{
    MainLayout::Input input = frame12000x9000();
    input.minimumSizes = {
        {QStringLiteral("fraLocation"), QSize(3105, 1000)},   // 300 wider, lower than designed
        {QStringLiteral("btnSaveSearch"), QSize(1515, 450)},  // 300 wider
        {QStringLiteral("btnSaveAd"), QSize(1515, 500)},      // 300 wider, 50 taller
        {QStringLiteral("fraKeywords"), QSize(2805, 1100)},   // 140 taller
        {QStringLiteral("btnApplyChanges"), QSize(1000, 300)} // fits its design size
    };
    const MainLayout::Result result = MainLayout::LayoutMainWindow(input);
    expectRects(result, {
                            {"fraLocation", 5089, 980, 3105, 1560},
                            {"fraSellerType", 8361, 980, 1230, 1170},
                            {"btnClearCriteria", 8361, 2170, 1230, 350},
                            {"btnSaveSearch", 1035, 0, 1515, 450},
                            {"btnSaveAd", 1035, 420, 1515, 500},
                            {"btnApplyChanges", 1035, 470, 1215, 450},
                            // The Category frame grows under the taller Keyword(s) frame, so
                            // that "Price is..." still stands below it; the grids follow.
                            {"fraCategory", 30, 980, 1935, 1700},
                            {"fraPrice", 2132, 2080, 2790, 600},
                            {"listResults", 30, 2880, 11740, -1},
                        });
    // The banner keeps its distance from the Save Search button.
    EXPECT_EQ(result.rect(QStringLiteral("picBanner")).left(), 1035 + 1515 + 130);
}
