#include "server/WebLiterals.h"

#include "foundation/Literals.h"
#include "foundation/TextUtils.h"
#include "platform/CodePage.h"

#include <QtGlobal>

namespace WebLiterals {

namespace {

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
    return plain(Literals::WebScheme);
}

QByteArray mailbox()
{
    return plain(Literals::WebMailbox);
}

QString webHost()
{
    return fromEnvironment("BAZVIN_WEB_HOST", Literals::WebHost);
}

QString webPort()
{
    return fromEnvironment("BAZVIN_WEB_PORT", Literals::WebPort);
}

QString fallbackHost()
{
    // A local marketplace has a single web server: the override stands for both.
    return fromEnvironment("BAZVIN_WEB_HOST", Literals::WebFallbackHost);
}

QString configFolder()
{
    return text(Literals::WebConfigFolder);
}

QString configFile()
{
    return text(Literals::WebConfigFile);
}

QString builtInServerHost()
{
    return text(Literals::WebServerHost);
}

QString builtInServerPort()
{
    return text(Literals::WebServerPort);
}

QString builtInBannerFolder()
{
    return text(Literals::WebBannerFolder);
}

QString upgradePage()
{
    return text(Literals::WebUpgradePage);
}

QString categoryFolder()
{
    return text(Literals::WebCategoryFolder);
}

QString categoriesFile()
{
    return text(Literals::WebCategoriesFile);
}

QString regionsFile()
{
    return text(Literals::WebRegionsFile);
}

QString countriesFile()
{
    return text(Literals::WebCountriesFile);
}

QString connectionHelpPage()
{
    return text(Literals::WebHelpPage);
}

} // namespace WebLiterals
