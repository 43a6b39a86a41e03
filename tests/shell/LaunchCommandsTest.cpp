/*
 * Checks that launch codes become tab changes, started network tools and a listener restart while
 * a main window is hooked, and do nothing before or after. The fixture swaps the real actions for
 * recorders that append to one list, so a test compares what happened and in which order. Menu
 * hints depend on the same hooking.
 */
#include "shell/LaunchCommands.h"

#include "mainwindow/TransferServices.h"
#include "platform/ProgramFolder.h"
#include "server/RequestQueue.h"
#include "server/ServerNeighbours.h"
#include "shell/PendingSearch.h"
#include "shell/ShellGlobals.h"
#include "support/ScopedProgramFolder.h"

#include <gtest/gtest.h>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace {

struct LaunchCommandsTest : ::testing::Test
{
    ScopedProgramFolder folder;
    QStringList done;

    void SetUp() override
    {
        resetShellGlobals();
        resetTransferServices();
        resetServerNeighbours();
        RequestQueue::ResetRequestQueue();
        mainWindowHooks().ShowTab = [this](int tab) { done << QStringLiteral("tab %1").arg(tab); };
        mainWindowHooks().ShowMenuHint = [this](const QString& text) { done << "hint " + text; };
        transferServices().RestartListener = [this] { done << "listener"; };
        // Returning true reports a successful start although no program is run.
        SetProgramStarter([this](const QString& program, const QStringList& arguments) {
            done << "start " + program + " " + arguments.join(',');
            return true;
        });
    }
    void TearDown() override
    {
        UnhookMainWindow();
        // The recorder captures this fixture and must not outlive it.
        SetProgramStarter(nullptr);
        RequestQueue::ResetRequestQueue();
        resetServerNeighbours();
        resetTransferServices();
        resetShellGlobals();
    }
};

} // namespace

TEST_F(LaunchCommandsTest, IgnoredUntilHookedThenCarriedOut)
{
    QMainWindow frame;
    SearchCriteria pending;
    pending.UserName = "bob";
    // Saved before any code is sent, because code 5 takes its search from this file.
    SavePendingSearch(pending);

    for (int code = 0; code <= 11; ++code)
        OnLaunchCommand(code);
    EXPECT_TRUE(done.isEmpty());
    EXPECT_TRUE(RequestQueue::queueState().RequestQueueEntries.isEmpty());

    HookMainWindow(&frame);
    HookMainWindow(&frame); // once only
    for (int code = 0; code <= 11; ++code)
        OnLaunchCommand(code);
    OnLaunchCommand(-1);
    OnLaunchCommand(0x5B8A);
    // Codes 1 to 4 open tabs 0 to 3, 5 opens tab 0 for the search, 6 to 9 start tools and 10
    // restarts the listener. Codes 0, 11, -1 and 0x5B8A add nothing. A tool without arguments
    // leaves a trailing space.
    EXPECT_EQ(done, QStringList({"tab 0", "tab 1", "tab 2", "tab 3", "tab 0",
                                 "start gnome-control-center network",
                                 "start nm-connection-editor ", "start nm-connection-editor ",
                                 "start nm-connection-editor ", "listener"}));
    EXPECT_EQ(RequestQueue::queueState().CurrentSearch.UserName, "bob");

    UnhookMainWindow();
    done.clear();
    OnLaunchCommand(1);
    EXPECT_TRUE(done.isEmpty());
}

TEST_F(LaunchCommandsTest, NetworkToolsAreStartedWithoutAShellOrNotAtAll)
{
    // Removes the recorder, so the calls below go through the real starter.
    SetProgramStarter(nullptr);
    // A tool that is not installed is not started, and nothing is handed to a shell.
    EXPECT_FALSE(StartSystemTool({"no-such-program-bazvin", {"; touch /tmp/x"}}));
    EXPECT_FALSE(StartSystemTool({}));
    for (int code = 6; code <= 9; ++code) {
        const SystemTool tool = SystemToolFor(code);
        EXPECT_FALSE(tool.program.isEmpty());
        // A program name is one word; arguments travel in their own list.
        EXPECT_FALSE(tool.program.contains(' '));
    }
    EXPECT_TRUE(SystemToolFor(5).program.isEmpty());
}

TEST_F(LaunchCommandsTest, HighlightedMenuItemsShowTheirHintsWhileHooked)
{
    QMainWindow frame;
    QMenu* tools = frame.menuBar()->addMenu("&Tools");
    QAction* item = tools->addAction("Recommend to a friend");
    QAction* blank = tools->addAction(QString());

    emit tools->hovered(item);
    EXPECT_TRUE(done.isEmpty());

    HookMainWindow(&frame);
    emit tools->hovered(item);
    // A menu title is hovered through its menu action, and its hint text keeps the "&".
    emit frame.menuBar()->hovered(tools->menuAction());
    emit tools->hovered(blank); // no text to look up: no hint
    EXPECT_EQ(done, QStringList({"hint Recommend to a friend", "hint &Tools"}));

    // The text ends at the first zero character, and 300 characters are cut to 127.
    EXPECT_EQ(MenuHintText(QString("ab") + QChar(0) + "cd"), "ab");
    EXPECT_EQ(MenuHintText(QString(300, 'x')).size(), 127);
}
