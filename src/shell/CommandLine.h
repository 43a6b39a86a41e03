#pragma once

// The program's command line: exactly "/systray" (the autostart entry: start hidden), or a
// link of the program's own scheme, "bazvin:" followed by a launch word and an optional
// query, e.g. "bazvin:Search?user=someone&title=a%20bike".

#include "server/SearchCriteria.h"

#include <cstdint>
#include <QByteArray>
#include <QString>

// The launch command codes, as the running instance carries them out.
enum LaunchCommandCode : int16_t
{
    LaunchNone = 0,
    LaunchSearchWin = 1,
    LaunchSavedWin = 2,
    LaunchSellWin = 3,
    LaunchTrafficWin = 4,
    LaunchSearch = 5,
    LaunchIpInfoNT = 6,
    LaunchIpInfo9x = 7,
    LaunchNetPropNT = 8,
    LaunchNetProp9x = 9,
    LaunchResetUpload = 10,
};

// The code of a launch word, compared with its case; 0 for any other word.
int16_t LaunchWordCode(const QString& word);

struct ParsedCommandLine
{
    int16_t code = LaunchNone;
    bool startInTray = false;
    // Set for the word "Search": the criteria of the query.
    bool hasSearch = false;
    SearchCriteria search;
};

// Reads a command line without acting on it. The first seven characters of a link are
// dropped unseen; the word runs to the first "?", the query follows it.
ParsedCommandLine ReadCommandLine(const QString& line);

// The query's "title" and "user" (keys and values URL-decoded, a later pair winning) in an
// otherwise empty record. Decoded texts pass through SafeLinkText.
SearchCriteria ParseSearchQuery(const QString& query);

// A text from a link made harmless for a search and the pending-search file: bytes below
// 0x20 and the server's field separator 0xFE dropped, at most 255 bytes kept.
QByteArray SafeLinkText(const QByteArray& decoded);

// Acts on a line read: sets StartInTray and LaunchCommand, writes the pending search of a
// "Search" link into the program folder, and gives the code.
int16_t ApplyCommandLine(const ParsedCommandLine& parsed);

// ApplyCommandLine(ReadCommandLine(line)).
int16_t ParseCommandLine(const QString& line);

// The command line as the program was given it: its arguments joined by one blank.
QString ProgramCommandLine();
