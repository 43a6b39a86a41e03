#include "server/ServerLink.h"
#include "shell/FrameServerHooks.h"
#include "shell/MDIForm1.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Bazvin"));
    MDIForm1 frame;
    InstallFrameServerHooks(frame);
    InitServerSocket();
    frame.show();
    return QApplication::exec();
}
