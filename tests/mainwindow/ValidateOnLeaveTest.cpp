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

TEST(ValidateOnLeave, ACommandRunsTheChecksThatHaveNotRunYetFirst)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new QLineEdit(&window);
    auto* second = new QLineEdit(&window);
    auto* other = new QLineEdit(&window);
    for (QLineEdit* box : {first, second, other})
        layout->addWidget(box);
    bool acceptSecond = true;
    int checks = 0;
    ValidateOnLeave(first, [&] { return ++checks > 0; });
    ValidateOnLeave(second, [&] { return ++checks, acceptSecond; });
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // The focus is in a box: its check runs, and a refusal stops the command.
    second->setFocus();
    Wait::pumpFor(20); // the box the focus left is checked meanwhile
    checks = 0;
    acceptSecond = false;
    EXPECT_FALSE(CheckFocusedBox(&window));
    EXPECT_EQ(checks, 1);
    EXPECT_TRUE(second->hasFocus());

    // The focus went from box to box to another control and no check has had its turn: the
    // command runs both, and the refusing box gets the focus back.
    checks = 0;
    first->setFocus();
    second->setFocus();
    other->setFocus();
    EXPECT_FALSE(CheckFocusedBox(&window));
    EXPECT_EQ(checks, 2);
    EXPECT_TRUE(second->hasFocus());
    Wait::pumpFor(50);
    EXPECT_EQ(checks, 2); // checks that have run do not run again on their own

    acceptSecond = true;
    other->setFocus();
    EXPECT_TRUE(CheckFocusedBox(&window));
    EXPECT_TRUE(CheckFocusedBox(nullptr));
}
