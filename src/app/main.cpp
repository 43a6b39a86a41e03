#include <QApplication>
#include <QMainWindow>
#include <QStatusBar>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Bazvin"));
    QMainWindow frame;
    frame.setWindowTitle(QStringLiteral("Bazvin"));
    frame.statusBar();
    frame.show();
    return QApplication::exec();
}
