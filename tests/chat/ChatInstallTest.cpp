// The chat side installed into the program: the services the main window, the shell and the
// server link call reach the one chat session, and Window>"&Chat" carries its check mark.

#include "chat/ChatInstall.h"

#include "chat/ChatSession.h"
#include "chat/ChatWindow.h"
#include "chat/ChatWindowKeeper.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/MainFormHooks.h"
#include "mainwindow/TransferServices.h"
#include "server/ScopedSettingsFolder.h"
#include "server/ServerNeighbours.h"
#include "support/ScopedProgramFolder.h"
#include "transfers/TransferManager.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QDBusConnection>

namespace {

TEST(ChatInstall, ServicesReachTheSessionAndTheMenuCarriesTheMark)
{
    ScopedSettingsFolder settings;
    ScopedProgramFolder folder;
    resetMainFormHooks();
    MemoryTransferGrid downloads;
    MemoryTransferGrid uploads;
    TransferManager transfers(QDBusConnection::sessionBus(), downloads, uploads);
    InstallChatServices(transfers);
    ASSERT_NE(chatSession(), nullptr);

    TransferServices& services = transferServices();
    services.SetChatSessionActive(true);
    EXPECT_TRUE(chatSession()->ChatSessionActive());
    EXPECT_TRUE(serverNeighbours().ChatSessionActive());
    // The server link closing ends the session's flag.
    serverNeighbours().SetChatSessionActive(false);
    EXPECT_FALSE(services.ChatSessionActive());
    services.SetChatEnabled(false);
    EXPECT_FALSE(chatSession()->ChatEnabled());
    EXPECT_FALSE(services.ChatEnabled());

    {
        MainForm form;
        services.ToggleChatWindow();
        EXPECT_TRUE(form.menuWindowChat->isChecked());
        ASSERT_NE(services.ChatWindow(), nullptr);
        EXPECT_TRUE(services.ChatWindow()->isVisible());
        // Window>"&Chat" closes it again and takes the mark away.
        form.menuWindowChat->trigger();
        EXPECT_FALSE(form.menuWindowChat->isChecked());
        EXPECT_EQ(services.ChatWindow(), nullptr);
        form.menuWindowChat->trigger();
        EXPECT_TRUE(form.menuWindowChat->isChecked());
        EXPECT_NE(services.ChatWindow(), nullptr);
    }

    UninstallChatServices();
    EXPECT_EQ(chatSession(), nullptr);
    EXPECT_FALSE(services.ChatSessionActive());
    resetMainFormHooks();
}

} // namespace
