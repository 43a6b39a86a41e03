#pragma once

// The stand-in for the registry keys the program keeps outside its settings (the browser
// zone values): one small hive file in the user's config folder, readable by its owner only.
// No program but this one reads it. Key paths use "\" and, like value names, ignore case.
// A value is either a string (its bytes, a closing NUL included when the writer stored one)
// or a 32-bit double word.
//
// File form, one key a section:
//   [HKEY_CURRENT_USER\Software\Example]
//   "name"=dword:00000003
//   "other"=str:"text\x00"
// Texts escape "\", '"' and bytes outside 0x20-0x7E as \xHH.

#include <cstdint>
#include <optional>
#include <QByteArray>
#include <QList>
#include <QString>

namespace RegistryHive {

enum class Root
{
    ClassesRoot,
    LocalMachine,
    CurrentUser,
};

struct Value
{
    enum class Type
    {
        String,
        DWord,
    };
    Type type = Type::String;
    QByteArray bytes;    // String
    uint32_t number = 0; // DWord

    bool operator==(const Value&) const = default;
};

// The hive file; it does not exist until something is written.
QString filePath();
bool hiveExists();

// True when the key, or a key below it, is in the hive.
bool keyExists(Root root, const QByteArray& path);
// Creates the key (an existing key is left as it is); false when the hive cannot be written.
bool createKey(Root root, const QByteArray& path);
// nullopt when the key or the value is missing, or the hive cannot be read.
std::optional<Value> value(Root root, const QByteArray& path, const QByteArray& name);
// Creates the key when missing and stores the value; false when the hive cannot be written.
bool setValue(Root root, const QByteArray& path, const QByteArray& name, const Value& value);
// False when the key or the value is missing or the hive cannot be written.
bool deleteValue(Root root, const QByteArray& path, const QByteArray& name);

} // namespace RegistryHive
