#pragma once

// The program's typed settings. Every accessor opens its own SettingStore on the program's
// settings application and section (built-in scrambled names), does its one read or write
// and drops the store. A missing or unreadable value gives the accessor's default; a failed
// write is reported, and the value kept and read as written until a later write stores it.
//
// Stored forms: program flags "True"/"False", check-box states "0"/"1" (every Boolean read
// takes both), whole numbers as decimal text, everything else as the text itself.
// The registry entries of this module (URL scheme, autostart, browser zone values) are in
// foundation/RegistryEntries.h; the account values in foundation/Credentials.h.

#include "foundation/SettingStore.h"

#include <cstdint>
#include <optional>
#include <QString>

namespace Reg {

// A store with AppName and Section set to the program's settings names.
SettingStore ProgramStore();

// Texts read and written as they are (account details, seller type, grid widths "fg1" to
// "fg8" and the like); empty when missing.
QString GetTextSetting(const QString& key);
// The same, but nullopt when the store cannot be read at all (a value that is not stored
// still reads as empty text), for callers that must not take a read failure for "nothing".
std::optional<QString> ReadTextSetting(const QString& key);
void SaveTextSetting(const QString& key, const QString& value);

// Typed reads under a plain key, with the caller's default.
bool GetBoolSetting(const QString& key, bool defaultValue);
int16_t GetIntSetting(const QString& key, int16_t defaultValue);
void SaveIntSetting(const QString& key, int16_t value);

bool GetChatAccepted();               // default true
void SaveChatAccepted(bool accepted); // "True"/"False"
bool GetChatWindowShown();            // default true
void SaveChatWindowShown(bool shown); // "True"/"False"
bool GetHintsEnabled();               // default true
void SetHintsEnabled(bool enabled);   // "True"/"False"
bool GetChatOnTop();                  // default true

// The date of the last download of the reference files, "DD-MMM-YYYY" as the caller wrote it.
QString GetReferenceDate();
void SaveReferenceDate(const QString& date);

// Any port from 1 to 65535, rounded like every stored number; 12000 for anything else
// (missing, 0, negative, beyond 65535, not a number).
uint16_t GetListenPort();
// 2 when the stored value is 0, missing or unreadable.
double GetMaxDownloadMB();
// The number of concurrent transfers; 5 when the stored text is blank or not a whole number.
int64_t GetMaxTransfers();

// The chat replies; their built-in texts when the stored ones are blank.
QString GetBusyReply();
QString GetNoChatReply();

// The file extensions not to download; the built-in list when the stored text is blank.
QString GetFileExclusions();

bool GetUseProxy(); // default false
QString GetProxyHost();
QString GetProxyPort();

QString GetDefaultTemplate();
void SetDefaultTemplate(const QString& name);

// The automation values: the interval from 30 to 300 minutes and the downloads per search
// from 0 to 10, each rounded; anything else, and what cannot be read, gives 0.
struct AutomationSettings
{
    int16_t interval = 0;
    int16_t downloadsPerSearch = 0;
};
AutomationSettings LoadAutomationSettings();

// The Search tab's location: the City box's text and the country and state pickers' texts.
struct SearchLocation
{
    QString city;
    QString country;
    QString state;
};
void SaveSearchLocation(const SearchLocation& location);
SearchLocation ReadSearchLocation();

} // namespace Reg
