#pragma once

// Shared fixture of the own-ads tests: a fresh program folder and settings, an empty own
// listings store, no custom categories and no viewing page, before and after each test.

#include "ads/CustomCategories.h"
#include "ads/OwnListingsStore.h"
#include "ads/TemplateMerge.h"
#include "ads/ViewingPages.h"
#include "foundation/DataFileReports.h"
#include "foundation/GuardedPath.h"
#include "foundation/ScopedXdgHome.h"
#include "foundation/ShowStatus.h"
#include "server/ReferenceData.h"
#include "support/ScopedProgramFolder.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <QDir>

class AdsTest : public ::testing::Test
{
protected:
    ScopedXdgHome xdg;
    ScopedProgramFolder folder;

    void SetUp() override { resetAll(); }
    void TearDown() override { resetAll(); }

    static void resetAll()
    {
        ResetOwnListingsStore();
        ResetCustomCategories();
        ResetViewingPages();
        resetReferenceTables();
        ClearPictures();
        ClearLinks();
        ClearAttachments();
        ClearStatusPanelTexts();
        DataFileReports::Reset();
    }

    // Creates the ad folder of each name below user/my_ads/.
    static void makeAdFolders(const QStringList& names)
    {
        const QString root = GuardedPath::rootPath(GuardedPath::Root::OwnAds);
        for (const QString& name : names)
            ASSERT_TRUE(QDir().mkpath(root + '/' + name)) << name.toStdString();
    }

    static QStringList titles()
    {
        QStringList result;
        for (const OwnListing& listing : OwnListings())
            result << listing.Title;
        return result;
    }
};
