#include "platform/IniFile.h"

#include "platform/AtomicFile.h"
#include "platform/CodePage.h"

#include <QFile>

namespace {

// Names compare without regard to case, in the code page's letters (so "É" matches "é").
bool sameName(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    return CodePage::toUnicode(a).compare(CodePage::toUnicode(b), Qt::CaseInsensitive) == 0;
}

// The name of a "[name]" line, or nullopt when the line is no section header.
std::optional<QByteArray> sectionName(const QByteArray& line)
{
    const QByteArray trimmed = line.trimmed();
    if (!trimmed.startsWith('['))
        return std::nullopt;
    const qsizetype close = trimmed.indexOf(']');
    if (close < 0)
        return trimmed.mid(1).trimmed(); // "[name" without its bracket still opens a section
    return trimmed.mid(1, close - 1).trimmed();
}

QByteArray withoutLineBreaks(QByteArray text)
{
    text.replace('\r', ' ');
    text.replace('\n', ' ');
    return text;
}

} // namespace

IniDocument IniDocument::parse(const QByteArray& bytes)
{
    IniDocument doc;
    doc.m_lines = bytes.split('\n');
    for (QByteArray& line : doc.m_lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    // A final line end leaves one empty piece behind it, which is no line of the file.
    if (!doc.m_lines.isEmpty() && doc.m_lines.last().isEmpty())
        doc.m_lines.removeLast();
    return doc;
}

std::optional<IniDocument::Section> IniDocument::findSection(const QByteArray& section) const
{
    const QByteArray wanted = section.trimmed();
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const auto name = sectionName(m_lines[i]);
        if (!name || !sameName(*name, wanted))
            continue;
        qsizetype end = i + 1;
        while (end < m_lines.size() && !sectionName(m_lines[end]))
            ++end;
        return Section{i, end};
    }
    return std::nullopt;
}

std::optional<qsizetype> IniDocument::findKey(const Section& section, const QByteArray& key) const
{
    const QByteArray wanted = key.trimmed();
    for (qsizetype i = section.header + 1; i < section.end; ++i) {
        const qsizetype eq = m_lines[i].indexOf('=');
        if (eq < 0)
            continue; // a line without "=" holds no value
        if (sameName(m_lines[i].left(eq).trimmed(), wanted))
            return i;
    }
    return std::nullopt;
}

std::optional<QByteArray> IniDocument::value(const QByteArray& section, const QByteArray& key) const
{
    const auto found = findSection(section);
    if (!found)
        return std::nullopt;
    const auto line = findKey(*found, key);
    if (!line)
        return std::nullopt;
    const QByteArray& text = m_lines[*line];
    return text.mid(text.indexOf('=') + 1).trimmed();
}

void IniDocument::setValue(const QByteArray& section, const QByteArray& key,
                           const QByteArray& value)
{
    const QByteArray cleanKey = withoutLineBreaks(key).trimmed();
    const QByteArray cleanValue = withoutLineBreaks(value).trimmed();
    const auto found = findSection(section);
    if (!found) {
        m_lines.append('[' + withoutLineBreaks(section).trimmed() + ']');
        m_lines.append(cleanKey + '=' + cleanValue);
        return;
    }
    if (const auto line = findKey(*found, key)) {
        // Keep the key as the file spells it.
        const QByteArray& old = m_lines[*line];
        m_lines[*line] = old.left(old.indexOf('=')).trimmed() + '=' + cleanValue;
        return;
    }
    // After the section's last non-blank line, so blank lines between sections stay.
    qsizetype at = found->end;
    while (at > found->header + 1 && m_lines[at - 1].trimmed().isEmpty())
        --at;
    m_lines.insert(at, cleanKey + '=' + cleanValue);
}

QByteArray IniDocument::toBytes() const
{
    QByteArray out;
    for (const QByteArray& line : m_lines) {
        out += line;
        out += "\r\n";
    }
    return out;
}

namespace IniFile {

std::optional<QByteArray> readValue(const QString& file, const QByteArray& section,
                                    const QByteArray& key, bool* cut)
{
    const FileHead::Head head = FileHead::read(file, kLimits);
    if (cut)
        *cut = head.cut;
    if (!head.opened)
        return std::nullopt;
    return IniDocument::parse(head.bytes).value(section, key);
}

bool writeValue(const QString& file, const QByteArray& section, const QByteArray& key,
                const QByteArray& value)
{
    IniDocument doc;
    if (QFile::exists(file)) {
        // Never replace a file we could not read whole.
        const FileHead::Head head = FileHead::read(file, kLimits);
        if (!head.opened || head.cut)
            return false;
        doc = IniDocument::parse(head.bytes);
    }
    doc.setValue(section, key, value);
    return AtomicFile::write(file, doc.toBytes());
}

} // namespace IniFile
