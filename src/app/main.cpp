#include "ads/OwnAdsInstall.h"
#include "platform/ShippedFiles.h"
#include "server/ServerLink.h"
#include "shell/FrameServerHooks.h"
#include "shell/MDIForm1.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Bazvin"));
    ShippedFiles::copyMissingIntoProgramFolder();
    InstallOwnAdsServices();
    MDIForm1 frame;
    InstallFrameServerHooks(frame);
    InitServerSocket();
    frame.show();
    return QApplication::exec();
}
