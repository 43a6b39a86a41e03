#pragma once

// Gives a test a settings store of its own ($XDG_CONFIG_HOME in a fresh temporary folder),
// so tests running side by side never see each other's proxy or reference date.

#include <QByteArray>
#include <QTemporaryDir>

class ScopedSettingsFolder
{
public:
    ScopedSettingsFolder() : m_previous(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_CONFIG_HOME", m_dir.path().toLocal8Bit());
    }
    ~ScopedSettingsFolder() { qputenv("XDG_CONFIG_HOME", m_previous); }
    ScopedSettingsFolder(const ScopedSettingsFolder&) = delete;
    ScopedSettingsFolder& operator=(const ScopedSettingsFolder&) = delete;

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
};
