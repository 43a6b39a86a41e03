// The check a box makes when the focus leaves it.

#include "mainwindow/ValidateOnLeave.h"

#include "platform/Wait.h"

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

TEST(ValidateOnLeave, AButtonPressedToLeaveARefusingBoxDoesNotClick)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* box = new QLineEdit(&window);
    auto* button = new QPushButton(QStringLiteral("Next"), &window);
    layout->addWidget(box);
    layout->addWidget(button);
    bool accept = false;
    ValidateOnLeave(box, [&] { return accept; });
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    box->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(Wait::pumpUntil([&] { return box->hasFocus(); }, QDeadlineTimer(5000)));

    QTest::mousePress(button, Qt::LeftButton);
    Wait::pumpFor(50);
    QTest::mouseRelease(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(box->hasFocus());
    EXPECT_FALSE(button->isDown());

    accept = true;
    QTest::mousePress(button, Qt::LeftButton);
    Wait::pumpFor(50);
    QTest::mouseRelease(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

TEST(ValidateOnLeave, ARefusalPutsTheFocusBackAndAnAcceptanceLetsItGo)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* box = new QLineEdit(&window);
    auto* other = new QLineEdit(&window);
    layout->addWidget(box);
    layout->addWidget(other);
    int checks = 0;
    bool accept = false;
    ValidateOnLeave(box, [&] {
        ++checks;
        if (!accept)
            other->setFocus(); // a message taking the focus starts no second check
        return accept;
    });
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    box->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(Wait::pumpUntil([&] { return box->hasFocus(); }, QDeadlineTimer(5000)));

    other->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(
        Wait::pumpUntil([&] { return checks == 1 && box->hasFocus(); }, QDeadlineTimer(5000)));
    Wait::pumpFor(50);
    EXPECT_EQ(checks, 1);
    EXPECT_TRUE(box->hasFocus());

    accept = true;
    other->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(Wait::pumpUntil([&] { return checks == 2; }, QDeadlineTimer(5000)));
    EXPECT_TRUE(other->hasFocus());

    // A disabled box is not checked.
    box->setFocus(Qt::OtherFocusReason);
    Wait::pumpFor(20);
    box->setEnabled(false);
    Wait::pumpFor(50);
    EXPECT_EQ(checks, 2);
}
