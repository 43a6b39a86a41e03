#pragma once

// The program as a user starts it on the test desktop: `bazvin` with a program folder and
// settings of its own, its component programs registered with this desktop's session bus
// (where the notification area is), an account on a local marketplace (so that its start
// logs in instead of opening the sign-up) and a listening port of its own. Later starts of
// the program (a second instance, a link) run with the same folders. What the program hands
// the desktop to open (viewing pages, web pages) is written down instead of opened.

#include "DesktopProbe.h"
#include "foundation/Credentials.h"
#include "foundation/Literals.h"
#include "foundation/Reg.h"
#include "foundation/TextUtils.h"
#include "support/FakeMarketServer.h"
#include "support/FakeWebServer.h"
#include "support/FreeListenPort.h"

#include <memory>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

class ProgramOnDesktop
{
public:
    ProgramOnDesktop() : m_previousConfig(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
        m_ready = m_market.start() && m_web.start() && registerComponent(BAZVIN_DL) &&
                  registerComponent(BAZVIN_UL);
        m_web.serveMarketplace("127.0.0.1", m_market.port());
        m_market.addUser("buyer", "secret12");
        Reg::SaveCredentials("buyer", "secret12", "b@example.org");
        Reg::SaveTextSetting(TextUtils::PlainText(Literals::SettingListenPort),
                             QString::number(TestPorts::FreeListenPort()));
        m_ready = m_ready && writeOpener();
    }
    ~ProgramOnDesktop()
    {
        for (auto& process : m_processes) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished();
            }
        }
        qputenv("XDG_CONFIG_HOME", m_previousConfig);
    }

    // Starts the program with its command line; the first start is the running instance.
    QProcess& start(const QStringList& arguments = {})
    {
        QProcess& process = prepare();
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QStringLiteral(BAZVIN_PROGRAM), arguments);
        process.waitForStarted(30000);
        return process;
    }

    // Starts the program on the same desktop and folders from a D-Bus session of its own, as
    // a second login of the same user would (the process is the session's dbus-run-session;
    // the program is its child). Its error output is kept for the test to read.
    QProcess& startInOwnSession(const QStringList& arguments = {})
    {
        QProcess& process = prepare();
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(QStringLiteral("dbus-run-session"),
                      QStringList{"--", QStringLiteral(BAZVIN_PROGRAM)} + arguments);
        process.waitForStarted(30000);
        return process;
    }

    // A later start that hands its command over and ends; its exit code, or -1.
    int startAgain(const QStringList& arguments)
    {
        QProcess& second = start(arguments);
        if (!DesktopProbe::waitUntil([&] { return second.state() == QProcess::NotRunning; }, 30000))
            return -1;
        return second.exitCode();
    }

    bool ready() const { return m_ready; }
    QProcess& first() { return *m_processes.front(); }
    // The program folder, and the marketplace the program uses.
    QString home() const { return m_home.path(); }
    FakeMarketServer& market() { return m_market; }

    // A value of the program's settings, also while this test process keeps its own.
    QString setting(const QString& key) const
    {
        const QByteArray current = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
        const QString value = Reg::GetTextSetting(key);
        qputenv("XDG_CONFIG_HOME", current);
        return value;
    }

    // The addresses the program asked the desktop to open, oldest first.
    QStringList opened() const
    {
        QFile file(openedFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    // The first instance's frame window (titled "Bazvin" and owned by no other window, as its
    // message boxes are), shown or not; 0 until it exists.
    WId frameWindow()
    {
        QList<WId> found = DesktopProbe::findWindows(first().processId(), "Bazvin");
        found.removeIf([](WId window) { return DesktopProbe::transientFor(window) != 0; });
        return found.size() == 1 ? found.front() : 0;
    }

    // The first instance's start asked the web server for `path`: "startup.html" once the
    // wait of a hidden start is over, "/banners/" near the start's end.
    bool asked(const QByteArray& path) const
    {
        for (const QByteArray& request : m_web.requests())
            if (request.contains(path))
                return true;
        return false;
    }

private:
    QProcess& prepare()
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("BAZVIN_HOME", m_home.path());
        env.insert("XDG_CONFIG_HOME", m_config.path());
        env.insert("BAZVIN_WEB_HOST", "127.0.0.1");
        env.insert("BAZVIN_WEB_PORT", QString::number(m_web.port()));
        env.insert("PATH", m_bin.path() + ':' + env.value("PATH"));
        env.insert("BAZVIN_TEST_OPENED", openedFile());
        process->setProcessEnvironment(env);
        m_processes.push_back(std::move(process));
        return *m_processes.back();
    }

    // Writes the component's activation file where this session's bus reads them.
    static bool registerComponent(const char* program)
    {
        return QProcess::execute(QString::fromLocal8Bit(program),
                                 {QStringLiteral("--regserver")}) == 0;
    }

    // The desktop's opener (xdg-open) as the program finds it first on its path.
    bool writeOpener() const
    {
        QFile opener(m_bin.filePath("xdg-open"));
        if (!opener.open(QIODevice::WriteOnly))
            return false;
        opener.write("#!/bin/sh\necho \"$1\" >>\"$BAZVIN_TEST_OPENED\"\n");
        opener.close();
        return opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString openedFile() const { return m_bin.filePath("opened.txt"); }

    QByteArray m_previousConfig;
    QTemporaryDir m_bin;
    QTemporaryDir m_config;
    QTemporaryDir m_home;
    FakeMarketServer m_market;
    FakeWebServer m_web;
    bool m_ready = false;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};
