#include "server/WebLiterals.h"

#include "foundation/TextUtils.h"
#include "platform/CodePage.h"

#include <QtGlobal>

namespace WebLiterals {

namespace {

// The built-in texts, scrambled (bazvin-scramble TEXT prints the stored form).
// clang-format off
constexpr char kScheme[] = "F^4QGLj<2C"; // http://
constexpr char kMailbox[] = "6]eU7\\DAfX1igYi9b[5aVX=AF[E"; // guest@bazvin.example
constexpr char kWebHost[] = "7]7]b[bEg^fefKnUGZa5GXlU"; // www.bazvin.example
constexpr char kWebPort[] = "CN@"; // 80
constexpr char kFallbackHost[] = "7]7]cHnIV\\:YVZn8V]hEV_`1VA"; // www2.bazvin.example
constexpr char kConfigFolder[] = "2[c1VZe9GIO"; // /client/
constexpr char kConfigFile[] = "7\\dEg\\4UGHnaGYm1"; // startup.html
constexpr char kServerHost[] = "V[1I6Z5Qb[bEg^fefKnUGZa5GXlU"; // market.bazvin.example
constexpr char kServerPort[] = "3M0\\C@"; // 7070
constexpr char kBannerFolder[] = "2[bEf[nUg\\c<"; // /banners/
constexpr char kUpgradePage[] = "2_5A6]bEFYe8F^d5FC"; // /upgrade.html
constexpr char kCategoryFolder[] = "2[cEG]c<"; // /cats/
constexpr char kCategoriesFile[] = "6X1QVYg=gXiU7HnQV\\D"; // categories.dat
constexpr char kRegionsFile[] = "gXe]VZo97HnQV\\D"; // regions.dat
constexpr char kCountriesFile[] = "6X?Uf_4IVZ5Mb[dEGA"; // countries.dat
constexpr char kHelpPage[] = "2[hUF_`<6Xo9f[eMGYi=fKnaGYm1"; // /help/connection.html
// clang-format on

QByteArray plain(const char* scrambled)
{
    return TextUtils::Unscramble(QByteArray(scrambled));
}

QString text(const char* scrambled)
{
    return CodePage::toUnicode(plain(scrambled));
}

QString fromEnvironment(const char* name, const char* scrambled)
{
    const QString value = qEnvironmentVariable(name).trimmed();
    return value.isEmpty() ? text(scrambled) : value;
}

} // namespace

QByteArray scheme()
{
    return plain(kScheme);
}

QByteArray mailbox()
{
    return plain(kMailbox);
}

QString webHost()
{
    return fromEnvironment("BAZVIN_WEB_HOST", kWebHost);
}

QString webPort()
{
    return fromEnvironment("BAZVIN_WEB_PORT", kWebPort);
}

QString fallbackHost()
{
    // A local marketplace has a single web server: the override stands for both.
    return fromEnvironment("BAZVIN_WEB_HOST", kFallbackHost);
}

QString configFolder()
{
    return text(kConfigFolder);
}

QString configFile()
{
    return text(kConfigFile);
}

QString builtInServerHost()
{
    return text(kServerHost);
}

QString builtInServerPort()
{
    return text(kServerPort);
}

QString builtInBannerFolder()
{
    return text(kBannerFolder);
}

QString upgradePage()
{
    return text(kUpgradePage);
}

QString categoryFolder()
{
    return text(kCategoryFolder);
}

QString categoriesFile()
{
    return text(kCategoriesFile);
}

QString regionsFile()
{
    return text(kRegionsFile);
}

QString countriesFile()
{
    return text(kCountriesFile);
}

QString connectionHelpPage()
{
    return text(kHelpPage);
}

} // namespace WebLiterals
