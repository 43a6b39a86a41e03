#include "foundation/SettingStore.h"

#include "foundation/KeptSettings.h"
#include "platform/SettingsBackend.h"

QString SettingStore::Setting()
{
    if (m_key.isEmpty())
        return QString();
    return readValue(m_key);
}

void SettingStore::setSetting(const QString& NewValue)
{
    if (m_key.isEmpty())
        return;
    writeValue(m_key, NewValue);
}

QString SettingStore::NamedSetting(const QString& key)
{
    return readValue(key);
}

void SettingStore::setNamedSetting(const QString& key, const QString& NewValue)
{
    writeValue(key, NewValue);
}

QString SettingStore::readValue(const QString& key)
{
    if (m_appName.isEmpty() || m_section.isEmpty() || key.isEmpty())
        return QString();
    // A value whose write failed reads as written until the file takes it.
    std::optional<QString> value = KeptSettings::keptValue(m_appName, m_section, key);
    if (!value)
        value = SettingsBackend::read(m_appName, m_section, key);
    m_lastValue = value.value_or(m_default);
    return m_lastValue;
}

void SettingStore::writeValue(const QString& key, const QString& value)
{
    if (m_appName.isEmpty() || m_section.isEmpty() || key.isEmpty())
        return;
    m_lastValue = value;
    // A failed write is reported, and the value kept until a later write stores it.
    KeptSettings::write(m_appName, m_section, key, value);
}
