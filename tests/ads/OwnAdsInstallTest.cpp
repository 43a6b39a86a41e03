/*
 * Checks that installing the services connects both the main window's side and the server's side
 * to the one listings store. Listings are changed through the store's own functions and then read
 * back through both interfaces, so a copy taken at installation would show up as a stale count.
 * The pages are checked by writing them through the services and reading the files.
 */
#include "ads/OwnAdsInstall.h"

#include "AdsTestSupport.h"
#include "mainwindow/OwnAdsServices.h"
#include "platform/ProgramFolder.h"
#include "server/ServerNeighbours.h"

namespace {

class OwnAdsInstall : public AdsTest
{
protected:
    void SetUp() override
    {
        AdsTest::SetUp();
        InstallOwnAdsServices();
    }
    void TearDown() override
    {
        resetOwnAdsServices();
        resetServerNeighbours();
        AdsTest::TearDown();
    }
};

} // namespace

TEST_F(OwnAdsInstall, ServicesAnswerFromTheStoreItself)
{
    OwnListing bike;
    bike.Title = QStringLiteral("Bike");
    bike.Active = true;
    AppendListing(bike);
    EXPECT_EQ(ownAdsServices().OwnListings().size(), 1);
    EXPECT_EQ(serverNeighbours().OwnListings().size(), 1);
    EXPECT_EQ(serverNeighbours().ActiveAdCount(), 1);
    // Both counts must fall from 1 to 0 without a new installation.
    SetListingActive(false, QStringLiteral("Bike"));
    EXPECT_EQ(serverNeighbours().ActiveAdCount(), 0);
    EXPECT_EQ(ownAdsServices().ActiveAdCount(), 0);

    CustomCategories() = {{3, "*Mine", 0}, {}};
    // The size counts the empty closing row too: one category gives 2.
    EXPECT_EQ(ownAdsServices().CustomCategories().size(), 2);
}

TEST_F(OwnAdsInstall, PagesAreWrittenThroughTheServices)
{
    // The main window's toolbar page goes into the program's "common" folder, made if missing.
    const QString toolbar = ProgramFolder::file(QStringLiteral("common/toolbar.html"));
    ownAdsServices().WriteToolbarHtml(toolbar, "#d4d0c8", "#edE9e1", "#ffffff", "#808080",
                                      "#000000");
    EXPECT_TRUE(TestFiles::read(toolbar).contains("href='bazvin:SellWin'"));

    ownAdsServices().WriteFramePage(QStringLiteral("Bike"), QStringLiteral("anna"),
                                    FramePageKind::SavedAd);
    EXPECT_EQ(ownAdsServices().CurrentPageFile(), CurrentPageFile());
    // The frame's source is built from the user and the title, here "anna" and "Bike", below
    // "saved".
    EXPECT_TRUE(TestFiles::read(CurrentPageFile()).contains("src='saved/anna/Bike/index.html'"));
}
