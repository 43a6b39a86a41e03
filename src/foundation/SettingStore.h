#pragma once

// One value of the per-user program-settings store, named by an application name, a section
// and a key. Callers make a store, set AppName and Section to the program's two settings
// names, then the key per value, and drop the store afterwards.

#include <QString>

class SettingStore
{
public:
    QString AppName() const { return m_appName; }
    void setAppName(const QString& NewValue) { m_appName = NewValue; }

    QString key() const { return m_key; }
    void setKey(const QString& NewValue) { m_key = NewValue; }

    // The value named key(); Default() when the store has none. Empty text, and nothing
    // read, while AppName, Section or key is empty.
    QString Setting();
    // Stores the value named key(); nothing happens while a name is empty. A value the store
    // cannot take is reported and kept (foundation/KeptSettings.h): it reads as written.
    void setSetting(const QString& NewValue);

    QString Section() const { return m_section; }
    void setSection(const QString& NewValue) { m_section = NewValue; }

    // The same under a key given here; the field key() is neither used nor changed.
    QString NamedSetting(const QString& key);
    void setNamedSetting(const QString& key, const QString& NewValue);

    QString Default() const { return m_default; }
    void setDefault(const QString& NewValue) { m_default = NewValue; }

    // The value last read or written through Setting or NamedSetting.
    QString lastValue() const { return m_lastValue; }

private:
    QString readValue(const QString& key);
    void writeValue(const QString& key, const QString& value);

    QString m_appName;
    QString m_lastValue;
    QString m_key;
    QString m_default;
    QString m_section;
};
