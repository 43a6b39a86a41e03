#pragma once

// The settings and stored values the server link reads and writes, over the program's
// settings store.

#include <cstdint>
#include <QString>

namespace ServerSettings {

// The listening-port setting (12000 when unset).
uint16_t ListenPort();
// The profile value of a user-profile slot (2 e-mail, 3 first name, 4 last name, 5 address,
// 7 city, 8 zip, 9 state, 11 country, 12 company, 13 telephone, 14 fax); empty otherwise.
QString ProfileValue(int slot);
// The don't-show keys of the two questions before going offline.
QString AdsInvisibleKey();
QString AutostartOfferKey();
// True when the user chose not to be offered autostart again.
bool AutostartOfferSuppressed();
// Sets the autostart entry and the autostart setting.
void SaveAutostart(bool on);
// The help page on connection problems (F1 in the retry box).
QString ConnectionHelpPage();

} // namespace ServerSettings
