/*
 * Keeps registry-like keys and values in one text file. Nothing is cached: each operation loads
 * the whole file into a list of keys, searches it through fullPath and sameName, and a change
 * writes the whole list back through save. The text form made by escape and save must stay
 * readable by unescape and parseValue. A failed load stops the writing calls before they save,
 * while the reading calls treat it as an empty hive.
 */
#include "platform/RegistryHive.h"

#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace RegistryHive {

namespace {

struct StoredValue
{
    QByteArray name;
    Value value;
};

struct Key
{
    QByteArray path; // root name, "\", key path; empty for the lines before the first key
    QList<StoredValue> values;
    QList<QByteArray> unreadLines; // kept as they were, written back after the values
};

QByteArray rootName(Root root)
{
    switch (root) {
    case Root::ClassesRoot:
        return "HKEY_CLASSES_ROOT";
    case Root::LocalMachine:
        return "HKEY_LOCAL_MACHINE";
    case Root::CurrentUser:
        break;
    }
    return "HKEY_CURRENT_USER";
}

// Gives one spelling for lookup and storage by removing outer backslashes: "\Software\Example\"
// under CurrentUser becomes "HKEY_CURRENT_USER\Software\Example". An empty path means the root
// itself, so the result is never empty.
QByteArray fullPath(Root root, const QByteArray& path)
{
    QByteArray trimmed = path;
    while (trimmed.startsWith('\\'))
        trimmed.remove(0, 1);
    while (trimmed.endsWith('\\'))
        trimmed.chop(1);
    return trimmed.isEmpty() ? rootName(root) : rootName(root) + '\\' + trimmed;
}

// Only ASCII letters are folded; other bytes of the code page must match exactly.
bool sameName(const QByteArray& a, const QByteArray& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Line breaks are among the escaped bytes, so a text stays on one line, which load relies on when
// it splits the file.
QByteArray escape(const QByteArray& bytes)
{
    QByteArray out;
    for (char c : bytes) {
        // Where char is signed, a byte such as 0xE9 would be negative and its hex digits wrong;
        // the cast gives "\xe9".
        const auto code = static_cast<unsigned char>(c);
        // The digits are padded to two, since unescape takes exactly two: a NUL becomes "\x00".
        if (code < 0x20 || code > 0x7E || c == '\\' || c == '"')
            out += "\\x" + QByteArray::number(code, 16).rightJustified(2, '0');
        else
            out += c;
    }
    return '"' + out + '"';
}

// Reads a quoted, escaped text at `pos`; moves `pos` past its closing quote.
std::optional<QByteArray> unescape(const QByteArray& line, qsizetype& pos)
{
    if (pos >= line.size() || line[pos] != '"')
        return std::nullopt;
    QByteArray out;
    for (++pos; pos < line.size(); ++pos) {
        const char c = line[pos];
        if (c == '"') {
            ++pos;
            return out;
        }
        if (c == '\\') {
            // The "x" and both digits must still lie within the line; pos + 3 is the index of the
            // second digit.
            if (pos + 3 >= line.size() || line[pos + 1] != 'x')
                return std::nullopt;
            bool ok = false;
            const int code = line.mid(pos + 2, 2).toInt(&ok, 16);
            if (!ok)
                return std::nullopt;
            out += static_cast<char>(code);
            // With the loop's own step this passes the four characters of "\xHH".
            pos += 3;
            continue;
        }
        out += c;
    }
    return std::nullopt;
}

// Handles one line of the form "name"=dword:... or "name"=str:"...". On nullopt, load keeps the
// line as unread text.
std::optional<StoredValue> parseValue(const QByteArray& line)
{
    qsizetype pos = 0;
    std::optional<QByteArray> name = unescape(line, pos);
    if (!name || pos >= line.size() || line[pos] != '=')
        return std::nullopt;
    const QByteArray rest = line.mid(pos + 1);
    StoredValue stored{*name, {}};
    if (rest.startsWith("dword:")) {
        bool ok = false;
        stored.value.type = Value::Type::DWord;
        // The digits are hexadecimal, so "0000000a" gives 10; a number beyond 32 bits clears ok
        // and the line counts as unread.
        stored.value.number = rest.mid(6).toUInt(&ok, 16);
        return ok ? std::optional(stored) : std::nullopt;
    }
    if (rest.startsWith("str:")) {
        qsizetype textPos = 4;
        std::optional<QByteArray> text = unescape(rest, textPos);
        if (!text)
            return std::nullopt;
        stored.value.bytes = *text;
        return stored;
    }
    return std::nullopt;
}

// The whole hive (empty when there is no file yet). A line it cannot read stays with the
// key it stands in (or in a first key without a path), so a write never loses it.
// nullopt when the file is there but cannot be read: a writer must not replace it then.
std::optional<QList<Key>> load()
{
    QList<Key> keys;
    QFile file(filePath());
    if (!file.exists())
        return keys;
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (QByteArray line : lines) {
        // Also removes the CR of a CR LF line end. Blanks inside a quoted text are not touched, as
        // the quotes enclose them.
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        // "[]" is no header: its empty path would be mistaken for the lines before the first key.
        if (line.size() > 2 && line.startsWith('[') && line.endsWith(']')) {
            keys.append(Key{line.mid(1, line.size() - 2), {}, {}});
            continue;
        }
        if (keys.isEmpty())
            keys.append(Key{});
        // Before the first header even a well-formed value line stays raw, since it belongs to no
        // key.
        std::optional<StoredValue> stored =
            keys.last().path.isEmpty() ? std::nullopt : parseValue(line);
        if (stored)
            keys.last().values.append(*stored);
        else
            keys.last().unreadLines.append(line);
    }
    return keys;
}

// Rebuilds the file from the list. The entry without a path is written without a header and stands
// first, so the next load finds its lines in the same place. Blank lines are not kept but set anew
// after each key.
bool save(const QList<Key>& keys)
{
    QByteArray text;
    for (const Key& key : keys) {
        if (!key.path.isEmpty())
            text += '[' + key.path + "]\n";
        for (const StoredValue& stored : key.values) {
            text += escape(stored.name) + '=';
            if (stored.value.type == Value::Type::DWord)
                text +=
                    "dword:" + QByteArray::number(stored.value.number, 16).rightJustified(8, '0');
            else
                text += "str:" + escape(stored.value.bytes);
            text += '\n';
        }
        for (const QByteArray& line : key.unreadLines)
            text += line + '\n';
        text += '\n';
    }
    const QString path = filePath();
    return QDir().mkpath(QFileInfo(path).absolutePath()) &&
           AtomicFile::write(path, text, AtomicFile::Access::OwnerOnly);
}

// Returns the first match when a path occurs twice in the file. The pointer leads into the list
// and must not be used after an append, which may move the entries.
Key* findKey(QList<Key>& keys, const QByteArray& path)
{
    for (Key& key : keys) {
        if (sameName(key.path, path))
            return &key;
    }
    return nullptr;
}

StoredValue* findValue(Key& key, const QByteArray& name)
{
    for (StoredValue& stored : key.values) {
        if (sameName(stored.name, name))
            return &stored;
    }
    return nullptr;
}

} // namespace

QString filePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/bazvin-registry.hive");
}

bool hiveExists()
{
    return QFileInfo::exists(filePath());
}

bool keyExists(Root root, const QByteArray& path)
{
    const QByteArray wanted = fullPath(root, path);
    // The closing backslash limits the match to real subkeys: "Software\Ex" is not found through
    // "Software\Example", but "Software" is.
    const QByteArray below = wanted + '\\';
    for (const Key& key : load().value_or(QList<Key>())) {
        if (sameName(key.path, wanted) ||
            key.path.left(below.size()).compare(below, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

bool createKey(Root root, const QByteArray& path)
{
    std::optional<QList<Key>> loaded = load();
    if (!loaded)
        return false;
    QList<Key>& keys = *loaded;
    const QByteArray wanted = fullPath(root, path);
    // An existing key counts as success without writing the file.
    if (findKey(keys, wanted))
        return true;
    keys.append(Key{wanted, {}, {}});
    return save(keys);
}

std::optional<Value> value(Root root, const QByteArray& path, const QByteArray& name)
{
    QList<Key> keys = load().value_or(QList<Key>());
    Key* key = findKey(keys, fullPath(root, path));
    if (!key)
        return std::nullopt;
    const StoredValue* stored = findValue(*key, name);
    // The value is copied out, because the loaded list ends with this call.
    return stored ? std::optional(stored->value) : std::nullopt;
}

bool setValue(Root root, const QByteArray& path, const QByteArray& name, const Value& value)
{
    std::optional<QList<Key>> loaded = load();
    if (!loaded)
        return false;
    QList<Key>& keys = *loaded;
    const QByteArray wanted = fullPath(root, path);
    Key* key = findKey(keys, wanted);
    if (!key) {
        keys.append(Key{wanted, {}, {}});
        // Taken only after the append, when the new entry has its final place.
        key = &keys.last();
    }
    // Only the value changes; the name keeps the spelling it was first stored with.
    if (StoredValue* stored = findValue(*key, name))
        stored->value = value;
    else
        key->values.append(StoredValue{name, value});
    return save(keys);
}

bool deleteValue(Root root, const QByteArray& path, const QByteArray& name)
{
    std::optional<QList<Key>> loaded = load();
    if (!loaded)
        return false;
    QList<Key>& keys = *loaded;
    Key* key = findKey(keys, fullPath(root, path));
    if (!key)
        return false;
    // Removes each entry of that name within the key, duplicates included. The key itself stays,
    // even without values, and the file is not written when nothing matched.
    const auto removed = key->values.removeIf(
        [&](const StoredValue& stored) { return sameName(stored.name, name); });
    return removed > 0 && save(keys);
}

} // namespace RegistryHive
