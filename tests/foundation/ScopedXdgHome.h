#pragma once

// Points the user's config and data folders ($XDG_CONFIG_HOME, $XDG_DATA_HOME) at fresh
// temporary folders for one test, so that settings, the registry stand-in and desktop
// entries of one test never meet another's, and puts the previous values back afterwards.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

class ScopedXdgHome
{
public:
    ScopedXdgHome()
        : m_config(qgetenv("XDG_CONFIG_HOME")), m_data(qgetenv("XDG_DATA_HOME")),
          m_hadConfig(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")),
          m_hadData(qEnvironmentVariableIsSet("XDG_DATA_HOME"))
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(configPath()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataPath()));
    }
    ~ScopedXdgHome()
    {
        restore("XDG_CONFIG_HOME", m_hadConfig, m_config);
        restore("XDG_DATA_HOME", m_hadData, m_data);
    }
    ScopedXdgHome(const ScopedXdgHome&) = delete;
    ScopedXdgHome& operator=(const ScopedXdgHome&) = delete;

    QString configPath() const { return m_dir.path() + QStringLiteral("/config"); }
    QString dataPath() const { return m_dir.path() + QStringLiteral("/data"); }

private:
    static void restore(const char* name, bool had, const QByteArray& value)
    {
        if (had)
            qputenv(name, value);
        else
            qunsetenv(name);
    }

    QTemporaryDir m_dir;
    QByteArray m_config;
    QByteArray m_data;
    bool m_hadConfig;
    bool m_hadData;
};
