#pragma once

// The search tests' main window shown on the test desktop, ready for a person's clicks and
// keys.

#include "DesktopProbe.h"
#include "search/SearchTestSupport.h"

class SearchTabOnDesktop : public SearchTabTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(DesktopProbe::available()) << "not on the test desktop";
        SearchTabTest::SetUp();
        form->resize(1000, 700);
        form->show();
        ASSERT_TRUE(DesktopProbe::waitUntil([&] {
            return DesktopProbe::isReadyForInput(form.get());
        })) << DesktopProbe::describe(form->winId()).toStdString();
    }
};
