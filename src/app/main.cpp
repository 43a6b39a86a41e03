#include "ads/OwnAdsInstall.h"
#include "chat/ChatInstall.h"
#include "mainwindow/WelcomeRun.h"
#include "platform/FontConfigWarmUp.h"
#include "platform/ShippedFiles.h"
#include "platform/ToolkitWarmUp.h"
#include "search/AdCommands.h"
#include "search/SearchTab.h"
#include "shell/MainFormStart.h"
#include "shell/ProgramStart.h"
#include "shell/SettingsDialog.h"
#include "transfers/TransferInstall.h"

#include <QApplication>

int main(int argc, char** argv)
{
    FontConfigWarmUp fonts;
    QApplication app(argc, argv);
    // The display and the session bus are connected; the fonts are read by now or soon.
    fonts.finish();
    // While the windows are built, a thread of its own reads the toolkit's font database.
    const ToolkitWarmUp toolkit;
    QApplication::setApplicationName(QStringLiteral("Bazvin"));
    QApplication::setQuitOnLastWindowClosed(false);
    const int result = RunProgram([] {
        ShippedFiles::copyMissingIntoProgramFolder();
        InstallOwnAdsServices();
        InstallSearchServices();
        MainFormNeighbours& neighbours = mainFormNeighbours();
        neighbours.LoadSavedData = LoadSavedData;
        neighbours.SaveSavedData = SaveSavedData;
        neighbours.ClearDownloadFolder = AdCommands::ClearDownloadFolder;
        InstallTransferServices();
        if (TransferManager* transfers = installedTransferManager())
            InstallChatServices(*transfers);
        InstallWelcomeWindow();
        InstallSettingsDialog();
    });
    UninstallChatServices();
    return result;
}
