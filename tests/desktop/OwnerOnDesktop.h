#pragma once

// A main window of the test's own on the test desktop, in front, that owns what a test opens.

#include "DesktopProbe.h"

#include <gtest/gtest.h>
#include <QWidget>

class Owner : public QWidget
{
public:
    Owner()
    {
        setWindowTitle(QStringLiteral("Bazvin"));
        resize(640, 480);
        show();
        EXPECT_TRUE(DesktopProbe::waitUntil([this] { return DesktopProbe::isReadyForInput(this); }))
            << DesktopProbe::describe(winId()).toStdString();
    }
};
