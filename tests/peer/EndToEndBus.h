#pragma once

// A session bus of the test's own, for the end-to-end tests between the real component
// programs: its own dbus-daemon whose $XDG_DATA_HOME holds the activation files that the
// programs write with "--regserver". The bus starts the programs on the first call to their
// names, as the desktop's session bus does. Each test gets its own bus, so that tests that
// run at the same time never share a program, and a program's end can be watched.

#include <QDBusConnection>
#include <QProcess>
#include <QTemporaryDir>

class EndToEndBus
{
public:
    EndToEndBus();
    ~EndToEndBus();

    // Registers the program at `executable` with "--regserver"; true when it wrote its
    // activation file.
    bool Register(const QString& executable);
    // Starts the daemon; false when it does not come up.
    bool Start();

    QDBusConnection& Connection() { return connection_; }
    QString DataHome() const { return root_.filePath(QStringLiteral("data")); }
    QString Scratch() const { return root_.path(); }
    bool NameOwned(const QString& name);

    // The environment that the daemon and the programs run in.
    QProcessEnvironment Environment() const;

private:
    QTemporaryDir root_;
    QProcess daemon_;
    QString address_;
    QString connectionName_;
    QDBusConnection connection_{QString()};
    QList<qint64> programs_;
};
