/*
 * Maps the server code's questions about settings to single calls on the settings store. Nothing
 * is cached, so a changed setting shows at the next call.
 */
#include "server/ServerSettings.h"

#include "foundation/Literals.h"
#include "foundation/Reg.h"
#include "foundation/RegistryEntries.h"
#include "foundation/TextUtils.h"

namespace ServerSettings {

namespace {

// The settings keys of the profile slots: the ones the Settings dialog writes.
const char* profileKey(int slot)
{
    // Slots 0 and 1 have no key because `LoadUserProfile` takes them from the login credentials. A
    // slot added there needs a case here too, or it is sent empty.
    switch (slot) {
    case 2:
        return Literals::SettingEmail;
    case 3:
        return Literals::SettingFirstName;
    case 4:
        return Literals::SettingLastName;
    case 5:
        return Literals::SettingAddress;
    case 7:
        return Literals::SettingCity;
    case 8:
        return Literals::SettingZip;
    case 9:
        return Literals::SettingState;
    case 11:
        return Literals::SettingCountry;
    case 12:
        return Literals::SettingCompany;
    case 13:
        return Literals::SettingPhone;
    case 14:
        return Literals::SettingFax;
    default:
        return nullptr;
    }
}

} // namespace

uint16_t ListenPort()
{
    return Reg::GetListenPort();
}

QString ProfileValue(int slot)
{
    // Slot 7 reads the city setting; slot 6 gives a null key, which must not reach `PlainText`,
    // and yields an empty string.
    const char* key = profileKey(slot);
    return key ? Reg::GetTextSetting(TextUtils::PlainText(key)) : QString();
}

QString AdsInvisibleKey()
{
    return TextUtils::PlainText(Literals::DontShowAdsInvisible);
}

QString AutostartOfferKey()
{
    return TextUtils::PlainText(Literals::DontShowAutostartOffer);
}

bool AutostartOfferSuppressed()
{
    // The default of 0 means the offer is still made while nothing is stored.
    return Reg::GetIntSetting(AutostartOfferKey(), 0) != 0;
}

void SaveAutostart(bool on)
{
    Reg::SetAutostart(on);
    Reg::SaveIntSetting(TextUtils::PlainText(Literals::SettingAutostart), on ? 1 : 0);
}

QString ConnectionHelpPage()
{
    return QStringLiteral("help/connection.html");
}

} // namespace ServerSettings
