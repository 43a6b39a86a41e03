#pragma once

// The own-ads tests' main window on the test desktop: the Sell tab shown over the user's own
// ads, ready for a person's clicks and keys.

#include "ads/OwnListingsStore.h"
#include "ads/SellTab.h"
#include "DesktopProbe.h"
#include "mainwindow/FlexGrid.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/OwnAdsServices.h"
#include "platform/Questions.h"
#include "support/ScopedProgramFolder.h"

#include <gtest/gtest.h>
#include <memory>
#include <QDir>
#include <QLineEdit>

class SellTabOnDesktop : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(DesktopProbe::available()) << "not on the test desktop"; }
    void TearDown() override
    {
        form.reset();
        ResetOwnListingsStore();
        resetOwnAdsServices();
    }

    // An own ad with its folder.
    static void addListing(const QString& title, bool active)
    {
        OwnListing listing;
        listing.Title = title;
        listing.Description = title + QStringLiteral(" for sale");
        listing.Active = active;
        AppendListing(listing);
        ASSERT_TRUE(QDir().mkpath(*AdFolder(title)));
    }

    // The main window on its Sell tab, its grids filled from the own ads, in front.
    void showSellTab()
    {
        InstallSellTab();
        form = std::make_unique<MainForm>();
        form->resize(1000, 700);
        ownAdsServices().FillSellGrids(form->listActiveAds, form->listInactiveAds);
        form->ShowTab(2);
        form->show();
        ASSERT_TRUE(DesktopProbe::waitUntil([&] {
            return DesktopProbe::isReadyForInput(form.get());
        })) << DesktopProbe::describe(form->winId()).toStdString();
    }

    static QStringList titles(const FlexGrid& grid)
    {
        QStringList texts;
        for (int row = 1; row < grid.Rows(); ++row)
            if (!grid.TextMatrix(row, 0).isEmpty())
                texts << grid.TextMatrix(row, 0);
        return texts;
    }

    ScopedProgramFolder folder;
    Questions::ScriptedAnswers answers{{}, Questions::Ok};
    std::unique_ptr<MainForm> form;
};
