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

} // namespace

SellerDetails LoadUserDefaults()
{
    SellerDetails d;
    d.UserName = read(Literals::SettingUserName);
    d.Email = read(Literals::SettingEmail);
    d.FirstName = read(Literals::SettingFirstName);
    d.LastName = read(Literals::SettingLastName);
    d.Company = read(Literals::SettingCompany);
    d.Address = read(Literals::SettingAddress);
    d.City = read(Literals::SettingCity);
    d.Country = read(Literals::SettingCountry);
    d.State = read(Literals::SettingState);
    d.Zip = read(Literals::SettingZip);
    d.Phone = read(Literals::SettingPhone);
    d.Fax = read(Literals::SettingFax);
    d.PrivateSeller = read(Literals::SettingSellerType) == QLatin1String("Private");
    return d;
}

void SaveUserDefaults(const SellerDetails& d)
{
    write(Literals::SettingEmail, d.Email);
    write(Literals::SettingFirstName, d.FirstName);
    write(Literals::SettingLastName, d.LastName);
    write(Literals::SettingCompany, d.Company);
    write(Literals::SettingAddress, d.Address);
    write(Literals::SettingCity, d.City);
    write(Literals::SettingCountry, d.Country);
    write(Literals::SettingState, d.State);
    write(Literals::SettingZip, d.Zip);
    write(Literals::SettingPhone, d.Phone);
    write(Literals::SettingFax, d.Fax);
    write(Literals::SettingSellerType,
          d.PrivateSeller ? QStringLiteral("Private") : QStringLiteral("Commercial"));
    RequestQueue::QueueUpdateUser();
}

RememberedControls LoadRememberedControls()
{
    RememberedControls c;
    c.OmitEmail = Reg::GetIntSetting(key(Literals::SettingAdNoEmail), 0) != 0;
    c.IncludeTerms = Reg::GetIntSetting(key(Literals::SettingAdTerms), 0) != 0;
    c.IncludePayment = Reg::GetIntSetting(key(Literals::SettingAdPayButton), 0) != 0;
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
    qsizetype start = 0;
    while (start < text.size() && TextUtils::IsBlank(text[start].unicode()))
        ++start;
    return text.mid(start);
}
