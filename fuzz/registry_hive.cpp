// The registry stand-in's hive file: any bytes as the file, a value looked up in it, then one
// written into it and read back. Three chunks give the key path, the value name and the
// value; the rest is the file.

#include "FuzzSupport.h"
#include "platform/RegistryHive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A key path the hive's "[...]" line holds as itself.
bool plainPath(const QByteArray& path)
{
    if (path.trimmed() != path)
        return false;
    for (const char c : path) {
        if (uint8_t(c) < 0x20 || c == '[' || c == ']')
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::beginRun();
    fuzz::Input input(data, size);
    const uint8_t choice = input.byte();
    const QByteArray path = input.chunk();
    const QByteArray name = input.chunk();
    RegistryHive::Value value;
    if (choice & 1) {
        value.type = RegistryHive::Value::Type::DWord;
        value.number = uint32_t(input.byte()) << 24 | uint32_t(input.byte()) << 8 | input.byte();
    } else {
        value.bytes = input.chunk();
    }
    const auto root = RegistryHive::Root((choice >> 1) % 3);

    const QString file = RegistryHive::filePath();
    QDir().mkpath(QFileInfo(file).absolutePath());
    {
        QFile hive(file);
        if (!hive.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        hive.write(input.rest());
    }
    RegistryHive::keyExists(root, path);
    RegistryHive::value(root, path, name);
    if (choice & 8)
        RegistryHive::deleteValue(root, path, name);

    const bool written = RegistryHive::setValue(root, path, name, value);
    if (written && plainPath(path)) {
        FUZZ_CHECK(RegistryHive::keyExists(root, path));
        const auto stored = RegistryHive::value(root, path, name);
        FUZZ_CHECK(stored && *stored == value);
    }
    return 0;
}
