// A bare Qt window: one top-level widget with a title of its own, shown, nothing else. The
// benchmark script starts it the way it starts the client, so the client's start time has a
// floor to be read against.

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare Qt window"));
    window.resize(640, 480);
    window.show();
    return app.exec();
}
