#pragma once

// INI files with the semantics of the Windows profile functions, on bytes of the code page:
// section and key names ignore case, names and values are trimmed of blanks, lines before
// the first section and lines without "=" are tolerated and kept, every line the program
// does not change is written back as it was, and a missing file, section or key is
// created by a write. Lines end in CR LF when written; LF alone is read too.

#include "platform/FileHead.h"

#include <optional>
#include <QByteArray>
#include <QList>
#include <QString>

class IniDocument
{
public:
    IniDocument() = default;
    static IniDocument parse(const QByteArray& bytes);

    // The value of `key` in the first section named `section`; nullopt when either is
    // missing.
    std::optional<QByteArray> value(const QByteArray& section, const QByteArray& key) const;

    // Replaces the key's value in place, or adds the key at the end of its section, or adds
    // the section with the key at the end of the document. CR and LF, which a line cannot
    // hold, are written as blanks.
    void setValue(const QByteArray& section, const QByteArray& key, const QByteArray& value);

    QByteArray toBytes() const;

private:
    struct Section
    {
        qsizetype header; // line index of "[name]"
        qsizetype end;    // one past the last line that belongs to the section
    };
    std::optional<Section> findSection(const QByteArray& section) const;
    std::optional<qsizetype> findKey(const Section& section, const QByteArray& key) const;

    QList<QByteArray> m_lines; // without line ends
};

namespace IniFile {

// How much of an INI file is read: far above what the hint file and the start-up
// configuration hold (a few kilobytes). Of a larger file only the head is read, and it is
// never written: the write would lose the rest.
inline constexpr FileHead::Limits kLimits{1024 * 1024, 32767};

// Reads one value; nullopt when the file cannot be read or the section or key is missing.
// `cut` (when given) tells whether the file passed the limits.
std::optional<QByteArray> readValue(const QString& file, const QByteArray& section,
                                    const QByteArray& key, bool* cut = nullptr);

// Writes one value, creating the file, section or key when missing; false when the file
// cannot be written or passes the limits. The file is replaced whole, never left half
// written.
bool writeValue(const QString& file, const QByteArray& section, const QByteArray& key,
                const QByteArray& value);

} // namespace IniFile
