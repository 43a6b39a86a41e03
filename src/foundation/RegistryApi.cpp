#include "foundation/RegistryApi.h"

#include "foundation/SettingConversions.h"
#include "platform/CodePage.h"

namespace RegistryApi {

namespace {

void record(bool ok, int32_t failure)
{
    registryGlobals().LastRegResult = ok ? kSuccess : failure;
}

QByteArray trimBlanks(const QByteArray& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == ' ')
        ++begin;
    while (end > begin && text[end - 1] == ' ')
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

RegistryGlobals& registryGlobals()
{
    static RegistryGlobals globals;
    return globals;
}

void resetRegistryGlobals()
{
    registryGlobals() = RegistryGlobals();
}

bool RegKeyExists(Root root, const QByteArray& path)
{
    const bool exists = RegistryHive::keyExists(root, path);
    record(exists, kFileNotFound);
    return exists;
}

void CreateRegKey(Root root, const QByteArray& path)
{
    record(RegistryHive::createKey(root, path), kWriteFault);
}

RegValue GetRegValue(Root root, const QByteArray& path, const QByteArray& name)
{
    const std::optional<RegistryHive::Value> stored = RegistryHive::value(root, path, name);
    record(stored.has_value(), kFileNotFound);
    if (!stored)
        return std::monostate();
    if (stored->type == RegistryHive::Value::Type::DWord)
        return static_cast<int32_t>(stored->number);
    const qsizetype nul = stored->bytes.indexOf('\0');
    return nul < 0 ? stored->bytes : stored->bytes.left(nul);
}

void SetRegValue(Root root, const QByteArray& path, const QByteArray& name, const RegValue& value)
{
    RegistryHive::Value stored;
    if (std::holds_alternative<std::monostate>(value)) {
        stored.type = RegistryHive::Value::Type::DWord;
        stored.number = 0;
    } else if (const int32_t* number = std::get_if<int32_t>(&value)) {
        stored.type = RegistryHive::Value::Type::DWord;
        stored.number = static_cast<uint32_t>(*number);
    } else {
        const QByteArray& text = std::get<QByteArray>(value);
        const QString asText = CodePage::toUnicode(text);
        if (SettingConversions::ReadNumber(asText)) {
            // A number too large for a double word cannot be stored: nothing is written.
            const std::optional<int32_t> number = SettingConversions::ReadLongNumber(asText);
            if (!number) {
                record(false, kWriteFault);
                return;
            }
            stored.type = RegistryHive::Value::Type::DWord;
            stored.number = static_cast<uint32_t>(*number);
        } else {
            stored.type = RegistryHive::Value::Type::String;
            stored.bytes = trimBlanks(text) + '\0';
        }
    }
    record(RegistryHive::setValue(root, path, name, stored), kWriteFault);
}

void DeleteRegValue(Root root, const QByteArray& path, const QByteArray& name)
{
    if (!RegistryHive::keyExists(root, path)) {
        record(false, kFileNotFound);
        return;
    }
    record(RegistryHive::deleteValue(root, path, name), kFileNotFound);
}

} // namespace RegistryApi
