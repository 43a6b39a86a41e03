#include "foundation/Reg.h"

#include "foundation/KeptSettings.h"
#include "foundation/Literals.h"
#include "foundation/SettingConversions.h"
#include "foundation/TextUtils.h"
#include "platform/SettingsBackend.h"

#include <cmath>
#include <limits>

namespace Reg {

namespace {

namespace Conv = SettingConversions;

QString readText(const QString& key)
{
    SettingStore store = ProgramStore();
    store.setKey(key);
    return store.Setting();
}

void writeText(const QString& key, const QString& value)
{
    SettingStore store = ProgramStore();
    store.setKey(key);
    store.setSetting(value);
}

bool readBool(const char* scrambledKey, bool defaultValue)
{
    return GetBoolSetting(TextUtils::PlainText(scrambledKey), defaultValue);
}

// Reads a number and keeps it when it lies within [low, high], rounded; else 0.
int16_t readWithin(const char* scrambledKey, double low, double high)
{
    const std::optional<double> number =
        Conv::ReadNumber(readText(TextUtils::PlainText(scrambledKey)));
    if (!number || *number < low || *number > high)
        return 0;
    return static_cast<int16_t>(Conv::RoundHalfEven(*number));
}

} // namespace

SettingStore ProgramStore()
{
    SettingStore store;
    store.setAppName(TextUtils::PlainText(Literals::SettingsAppName));
    store.setSection(TextUtils::PlainText(Literals::SettingsSection));
    return store;
}

QString GetTextSetting(const QString& key)
{
    return readText(key);
}

std::optional<QString> ReadTextSetting(const QString& key)
{
    const SettingStore names = ProgramStore();
    if (auto kept = KeptSettings::keptValue(names.AppName(), names.Section(), key))
        return kept;
    const SettingsBackend::ReadResult read =
        SettingsBackend::readChecked(names.AppName(), names.Section(), key);
    if (!read.readable)
        return std::nullopt;
    return read.value.value_or(QString());
}

void SaveTextSetting(const QString& key, const QString& value)
{
    writeText(key, value);
}

bool GetBoolSetting(const QString& key, bool defaultValue)
{
    return Conv::ReadBoolean(readText(key)).value_or(defaultValue);
}

int16_t GetIntSetting(const QString& key, int16_t defaultValue)
{
    return Conv::ReadWholeNumber(readText(key)).value_or(defaultValue);
}

void SaveIntSetting(const QString& key, int16_t value)
{
    writeText(key, Conv::WholeNumberText(value));
}

bool GetChatAccepted()
{
    return readBool(Literals::SettingChatAccepted, true);
}

void SaveChatAccepted(bool accepted)
{
    writeText(TextUtils::PlainText(Literals::SettingChatAccepted), Conv::FlagText(accepted));
}

bool GetChatWindowShown()
{
    return readBool(Literals::SettingChatWindowShown, true);
}

void SaveChatWindowShown(bool shown)
{
    writeText(TextUtils::PlainText(Literals::SettingChatWindowShown), Conv::FlagText(shown));
}

bool GetHintsEnabled()
{
    return readBool(Literals::SettingHintsEnabled, true);
}

void SetHintsEnabled(bool enabled)
{
    writeText(TextUtils::PlainText(Literals::SettingHintsEnabled), Conv::FlagText(enabled));
}

bool GetChatOnTop()
{
    return readBool(Literals::SettingChatOnTop, true);
}

QString GetReferenceDate()
{
    return readText(TextUtils::PlainText(Literals::SettingReferenceDate));
}

void SaveReferenceDate(const QString& date)
{
    writeText(TextUtils::PlainText(Literals::SettingReferenceDate), date);
}

uint16_t GetListenPort()
{
    constexpr uint16_t kDefault = 12000;
    const std::optional<int32_t> port =
        Conv::ReadLongNumber(readText(TextUtils::PlainText(Literals::SettingListenPort)));
    return port && *port >= 1 && *port <= 65535 ? uint16_t(*port) : kDefault;
}

double GetMaxDownloadMB()
{
    const double size =
        Conv::ReadNumber(readText(TextUtils::PlainText(Literals::SettingMaxDownloadMB)))
            .value_or(0);
    return size == 0 ? 2.0 : size;
}

int64_t GetMaxTransfers()
{
    constexpr int64_t kDefault = 5;
    const QString text = readText(TextUtils::PlainText(Literals::SettingMaxTransfers));
    // Callers compare the result with a count: any whole number stands for one as it is;
    // blank or other text gives the default.
    bool exact = false;
    const qlonglong digits = TextUtils::TrimBlanks(text).toLongLong(&exact);
    if (exact)
        return digits;
    const std::optional<double> number = Conv::ReadNumber(text);
    if (!number || *number != std::floor(*number))
        return kDefault;
    constexpr double kBeyond = 9223372036854775808.0; // 2^63
    if (*number >= kBeyond)
        return std::numeric_limits<int64_t>::max();
    if (*number < -kBeyond)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(*number);
}

QString GetBusyReply()
{
    const QString text = readText(TextUtils::PlainText(Literals::SettingBusyReply));
    return TextUtils::IsBlank(text)
               ? QStringLiteral("Sorry, I'm currently unavailable. Please try again later.")
               : text;
}

QString GetNoChatReply()
{
    const QString text = readText(TextUtils::PlainText(Literals::SettingNoChatReply));
    return TextUtils::IsBlank(text) ? QStringLiteral("Sorry, I do not wish to chat with anyone.")
                                    : text;
}

QString GetFileExclusions()
{
    const QString text = readText(TextUtils::PlainText(Literals::SettingFileExclusions));
    return TextUtils::IsBlank(text) ? TextUtils::PlainText(Literals::DefaultFileExclusions) : text;
}

bool GetUseProxy()
{
    return readBool(Literals::SettingUseProxy, false);
}

QString GetProxyHost()
{
    return readText(TextUtils::PlainText(Literals::SettingProxyHost));
}

QString GetProxyPort()
{
    return readText(TextUtils::PlainText(Literals::SettingProxyPort));
}

QString GetDefaultTemplate()
{
    return readText(TextUtils::PlainText(Literals::SettingDefaultTemplate));
}

void SetDefaultTemplate(const QString& name)
{
    writeText(TextUtils::PlainText(Literals::SettingDefaultTemplate), name);
}

AutomationSettings LoadAutomationSettings()
{
    AutomationSettings settings;
    settings.interval = readWithin(Literals::SettingAutomationInterval, 30, 300);
    settings.downloadsPerSearch = readWithin(Literals::SettingAutomationDownloads, 0, 10);
    return settings;
}

void SaveSearchLocation(const SearchLocation& location)
{
    writeText(TextUtils::PlainText(Literals::SettingSearchCity), location.city);
    writeText(TextUtils::PlainText(Literals::SettingSearchCountry), location.country);
    writeText(TextUtils::PlainText(Literals::SettingSearchState), location.state);
}

SearchLocation ReadSearchLocation()
{
    SearchLocation location;
    location.city = readText(TextUtils::PlainText(Literals::SettingSearchCity));
    location.country = readText(TextUtils::PlainText(Literals::SettingSearchCountry));
    location.state = readText(TextUtils::PlainText(Literals::SettingSearchState));
    return location;
}

} // namespace Reg
