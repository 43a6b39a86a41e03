/*
 * Moves the wizard's remembered values between plain structs and two stores: the program's
 * settings and a text file in the program folder. Scrambled setting names pass through one helper
 * before each settings call. Most seller details are read and written by walking one table of
 * setting and member pairs, while the user name and the seller type are handled beside it. Nothing
 * is cached here, so each load reads the store again.
 */
#include "ads/AdWizardSettings.h"

#include "ads/AdWizardRules.h"
#include "foundation/Literals.h"
#include "foundation/Reg.h"
#include "foundation/TextUtils.h"
#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "platform/ProgramFolder.h"
#include "server/RequestQueue.h"

#include <QFile>

namespace {

QString key(const char* scrambled)
{
    return TextUtils::PlainText(scrambled);
}

QString read(const char* scrambled)
{
    return Reg::GetTextSetting(key(scrambled));
}

void write(const char* scrambled, const QString& value)
{
    Reg::SaveTextSetting(key(scrambled), value);
}

// The details stored as they are, each under its setting.
struct StoredDetail
{
    const char* key;
    QString SellerDetails::*field;
};

// Loading and saving both walk this table, so one new row makes a detail persist in both
// directions. The user name is kept out because saving must not write it.
constexpr StoredDetail kStoredDetails[] = {
    {Literals::SettingEmail, &SellerDetails::Email},
    {Literals::SettingFirstName, &SellerDetails::FirstName},
    {Literals::SettingLastName, &SellerDetails::LastName},
    {Literals::SettingCompany, &SellerDetails::Company},
    {Literals::SettingAddress, &SellerDetails::Address},
    {Literals::SettingCity, &SellerDetails::City},
    {Literals::SettingCountry, &SellerDetails::Country},
    {Literals::SettingState, &SellerDetails::State},
    {Literals::SettingZip, &SellerDetails::Zip},
    {Literals::SettingPhone, &SellerDetails::Phone},
    {Literals::SettingFax, &SellerDetails::Fax},
};

} // namespace

SellerDetails LoadUserDefaults()
{
    SellerDetails d;
    d.UserName = read(Literals::SettingUserName);
    for (const StoredDetail& detail : kStoredDetails)
        d.*detail.field = read(detail.key);
    // The comparison is exact: an empty setting or "private" gives false, and the next save then
    // writes "Commercial".
    d.PrivateSeller = read(Literals::SettingSellerType) == QLatin1String("Private");
    return d;
}

void SaveUserDefaults(const SellerDetails& d)
{
    for (const StoredDetail& detail : kStoredDetails)
        write(detail.key, d.*detail.field);
    write(Literals::SettingSellerType,
          d.PrivateSeller ? QStringLiteral("Private") : QStringLiteral("Commercial"));
    // Queued last, after every detail and the seller type have been handed to the settings.
    RequestQueue::QueueUpdateUser();
}

RememberedControls LoadRememberedControls()
{
    RememberedControls c;
    c.OmitEmail = Reg::GetIntSetting(key(Literals::SettingAdNoEmail), 0) != 0;
    c.IncludeTerms = Reg::GetIntSetting(key(Literals::SettingAdTerms), 0) != 0;
    c.IncludePayment = Reg::GetIntSetting(key(Literals::SettingAdPayButton), 0) != 0;
    // The list has entries 0 to 4, so a stored 9 becomes the default 1, while -1 (no choice) is
    // kept.
    c.CurrencyIndex = AdWizardRules::UsableCurrencyIndex(
        Reg::GetIntSetting(key(Literals::SettingAdCurrency), AdWizardRules::kDefaultCurrencyIndex));
    return c;
}

void SaveRememberedControls(const RememberedControls& c)
{
    Reg::SaveIntSetting(key(Literals::SettingAdNoEmail), c.OmitEmail ? 1 : 0);
    Reg::SaveIntSetting(key(Literals::SettingAdTerms), c.IncludeTerms ? 1 : 0);
    Reg::SaveIntSetting(key(Literals::SettingAdPayButton), c.IncludePayment ? 1 : 0);
    Reg::SaveIntSetting(key(Literals::SettingAdCurrency), static_cast<int16_t>(c.CurrencyIndex));
}

QString AdTextPath()
{
    return ProgramFolder::file(QStringLiteral("bp.txt"));
}

void SaveAdText(const QString& text)
{
    AtomicFile::write(AdTextPath(), CodePage::fromUnicode(text) + QByteArrayLiteral("\r\n"));
}

QString LoadAdText()
{
    QFile file(AdTextPath());
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QString text = CodePage::toUnicode(file.readAll());
    // The size test comes first, so a text of blanks alone ends the loop at its size and gives an
    // empty result.
    qsizetype start = 0;
    while (start < text.size() && TextUtils::IsBlank(text[start].unicode()))
        ++start;
    return text.mid(start);
}
