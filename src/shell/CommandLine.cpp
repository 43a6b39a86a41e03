/*
 * Turns the text a start was given into a launch code and, for a search link, a record of
 * criteria. Reading and acting are separate steps: ReadCommandLine only builds a
 * ParsedCommandLine, and ApplyCommandLine then writes the shared ShellGlobals and the pending
 * search. Text from a link's query passes through decodeLinkText before it reaches the criteria.
 */
#include "shell/CommandLine.h"

#include "foundation/TextUtils.h"
#include "platform/CodePage.h"
#include "shell/PendingSearch.h"
#include "shell/ShellGlobals.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

constexpr int kDroppedPrefix = 7; // "bazvin:", not looked at
constexpr int kMaxLinkText = 255;
constexpr char kFieldSeparator = '\xFE';

QString decodeLinkText(const QString& encoded)
{
    // SafeLinkText counts and filters bytes, so it runs after the URL decoding, where %0A has
    // become a real control byte, and before the conversion to Unicode.
    return CodePage::toUnicode(SafeLinkText(TextUtils::UrlDecode(CodePage::fromUnicode(encoded))));
}

} // namespace

int16_t LaunchWordCode(const QString& word)
{
    // A word's code is its index plus one, so the order must match LaunchCommandCode: "Search" at
    // index 4 gives 5, LaunchSearch.
    static const char* const kWords[] = {"SearchWin",  "SavedWin",   "SellWin",   "TrafficWin",
                                         "Search",     "IPinfoNT",   "IPinfoW9x", "NETpropNT",
                                         "NETpropW9x", "ResetUpload"};
    for (int i = 0; i < int(std::size(kWords)); ++i)
        if (word == QLatin1String(kWords[i]))
            return int16_t(i + 1);
    return LaunchNone;
}

QByteArray SafeLinkText(const QByteArray& decoded)
{
    QByteArray safe;
    for (char c : decoded) {
        // Where char is signed, a byte such as 0xE9 is negative and would count as below 0x20
        // without the cast.
        if (static_cast<unsigned char>(c) < 0x20 || c == kFieldSeparator)
            continue;
        safe.append(c);
        if (safe.size() == kMaxLinkText)
            break;
    }
    return safe;
}

SearchCriteria ParseSearchQuery(const QString& query)
{
    SearchCriteria criteria;
    // Splitting comes before decoding, so an encoded %26 or %3D stays part of its key or value.
    for (const QString& piece : query.split(QLatin1Char('&'))) {
        const int equals = piece.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString key = decodeLinkText(piece.left(equals));
        const QString value = decodeLinkText(piece.mid(equals + 1));
        if (key == QLatin1String("title"))
            criteria.Title = value;
        else if (key == QLatin1String("user"))
            criteria.UserName = value;
    }
    return criteria;
}

ParsedCommandLine ReadCommandLine(const QString& line)
{
    ParsedCommandLine parsed;
    if (line == QLatin1String("/systray")) {
        parsed.startInTray = true;
        return parsed;
    }
    // A line shorter than the prefix leaves an empty word, which gives LaunchNone.
    const QString rest = line.mid(kDroppedPrefix);
    const int question = rest.indexOf(QLatin1Char('?'));
    const QString word = question < 0 ? rest : rest.left(question);
    parsed.code = LaunchWordCode(word);
    if (parsed.code == LaunchSearch) {
        parsed.hasSearch = true;
        if (question >= 0)
            parsed.search = ParseSearchQuery(rest.mid(question + 1));
    }
    return parsed;
}

int16_t ApplyCommandLine(const ParsedCommandLine& parsed)
{
    ShellGlobals& g = shellGlobals();
    if (parsed.startInTray)
        g.StartInTray = true;
    if (parsed.hasSearch)
        SavePendingSearch(parsed.search);
    g.LaunchCommand = parsed.code;
    return parsed.code;
}

int16_t ParseCommandLine(const QString& line)
{
    return ApplyCommandLine(ReadCommandLine(line));
}

QString ProgramCommandLine()
{
    return QCoreApplication::arguments().mid(1).join(QLatin1Char(' '));
}
