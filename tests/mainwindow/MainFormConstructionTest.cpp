// A main window built first-screen-first, shown, and then built whole is the window that a
// whole build gives: the same controls, texts, names, places, grids, focus order and pixels on
// every tab.

#include "foundation/Reg.h"
#include "mainwindow/FlexGrid.h"
#include "mainwindow/Hints.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/MainFormHooks.h"
#include "server/ScopedSettingsFolder.h"
#include "support/ScopedProgramFolder.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

class MainFormConstructionTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        resetMainFormHooks();
        Hints::resetHintState();
    }

    ScopedSettingsFolder settings;
    ScopedProgramFolder folder;
};

// The window's own controls carry names; Qt's inner parts of them (scroll bars, a toolbar's
// hidden extension button) are seen in the pixels.
bool ownControl(const QWidget* widget)
{
    return !widget->objectName().isEmpty() &&
           !widget->objectName().startsWith(QLatin1String("qt_"));
}

// A control's place in the window by the names of its own ancestors ("fraTab2/fraAdPrice/
// txtAdPrice").
QString pathOf(const QWidget* widget, const QWidget* window)
{
    QStringList names;
    for (const QWidget* w = widget; w && w != window; w = w->parentWidget())
        if (ownControl(w))
            names.prepend(w->objectName());
    return names.join(QLatin1Char('/'));
}

QString textOf(const QWidget* widget)
{
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text() + QStringLiteral(" buddy=") +
               (label->buddy() ? label->buddy()->objectName() : QString());
    if (const auto* frame = qobject_cast<const QGroupBox*>(widget))
        return frame->title();
    if (const auto* box = qobject_cast<const QLineEdit*>(widget))
        return box->text() + QStringLiteral(" cursor=") + QString::number(box->cursorPosition());
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return QStringLiteral("policy=%1 entries=%2")
            .arg(int(combo->sizeAdjustPolicy()))
            .arg(combo->count());
    if (const auto* grid = qobject_cast<const FlexGrid*>(widget)) {
        QStringList columns;
        for (int col = 0; col < grid->Cols(); ++col)
            columns << QStringLiteral("%1|%2|%3")
                           .arg(grid->TextArray(col))
                           .arg(grid->ColWidth(col))
                           .arg(grid->ColAlignment(col));
        return QStringLiteral("rows=%1 ").arg(grid->Rows()) + columns.join(QLatin1Char(';'));
    }
    return QString();
}

// Everything a person sees or hears of the window's controls, one line each in the order of
// their places, then the order in which Tab reaches them.
QStringList describe(const MainForm& window)
{
    QStringList lines;
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        if (!ownControl(widget) || widget->isWindow())
            continue;
        lines << QStringLiteral("%1 %2 at=%3,%4 %5x%6 shown=%7 enabled=%8 font=%9/%10 "
                                "name=%11 about=%12 tip=%13 hint=%14/%15 text=%16")
                     .arg(pathOf(widget, &window),
                          QString::fromLatin1(widget->metaObject()->className()))
                     .arg(widget->x())
                     .arg(widget->y())
                     .arg(widget->width())
                     .arg(widget->height())
                     .arg(widget->isVisibleTo(&window))
                     .arg(widget->isEnabled())
                     .arg(widget->font().pointSizeF())
                     .arg(widget->font().bold())
                     .arg(widget->accessibleName(), widget->accessibleDescription(),
                          widget->toolTip(), widget->property("hintSection").toString(),
                          widget->property("hintKey").toString(), textOf(widget));
    }
    lines.sort();
    QStringList tabOrder;
    for (QWidget* w = window.nextInFocusChain(); w && w != &window; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && ownControl(w))
            tabOrder << pathOf(w, &window);
    lines << QStringLiteral("tab order: ") + tabOrder.join(QLatin1Char(' '));
    return lines;
}

// The lines of `actual` that `expected` does not have and the other way round, for a readable
// failure; empty when the two agree.
std::string differences(const QStringList& actual, const QStringList& expected)
{
    QStringList lines;
    for (const QString& line : actual)
        if (!expected.contains(line))
            lines << QStringLiteral("+ ") + line;
    for (const QString& line : expected)
        if (!actual.contains(line))
            lines << QStringLiteral("- ") + line;
    if (lines.isEmpty() && actual != expected)
        lines << QStringLiteral("the same lines in another order");
    return lines.join(QLatin1Char('\n')).toStdString();
}

} // namespace

TEST_F(MainFormConstructionTest, TheTabsBuiltAfterTheShowMakeTheWindowOfAWholeBuild)
{
    // Stored widths for one grid of the first screen and one built later.
    Reg::SaveTextSetting(QStringLiteral("fg2"),
                         QStringLiteral("900;4000;900;900;900;900;900;900;900;900;900;900;900"));
    Reg::SaveTextSetting(QStringLiteral("fg5"),
                         QStringLiteral("2500;3000;900;900;900;900;900;900;900;900;900;900"));
    int builtHooks = 0;
    mainFormHooks().Built = [&](MainForm&) { ++builtHooks; };

    MainForm whole;
    EXPECT_TRUE(whole.isWhole());
    EXPECT_EQ(builtHooks, 1);

    MainForm later(nullptr, MainForm::Construction::FirstScreenFirst);
    EXPECT_FALSE(later.isWhole());
    EXPECT_NE(later.listResults, nullptr);
    EXPECT_NE(later.cboCountry, nullptr);
    EXPECT_EQ(later.listsrchhist, nullptr);
    EXPECT_EQ(later.listActiveAds, nullptr);
    EXPECT_EQ(later.cboAdCountry, nullptr);
    EXPECT_EQ(later.listUploads, nullptr);
    EXPECT_EQ(builtHooks, 1);
    int builtSignals = 0;
    QObject::connect(&later, &MainForm::builtWhole, [&] { ++builtSignals; });
    // The start shows the window between the two, and lays it out as it resizes.
    later.resize(1100, 760);
    later.show();
    later.LayoutMainWindow();
    later.buildRemainingTabs();
    later.buildRemainingTabs();
    EXPECT_TRUE(later.isWhole());
    EXPECT_EQ(builtHooks, 2);
    EXPECT_EQ(builtSignals, 1);

    whole.resize(1100, 760);
    whole.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&whole));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&later));
    QApplication::processEvents();
    EXPECT_EQ(differences(describe(later), describe(whole)), "");
    for (int tab : {1, 2, 3, 0}) {
        whole.ShowTab(tab);
        later.ShowTab(tab);
        QApplication::processEvents();
        EXPECT_TRUE(later.grab().toImage() == whole.grab().toImage()) << "tab " << tab;
    }
    EXPECT_EQ(differences(describe(later), describe(whole)), "");
}
