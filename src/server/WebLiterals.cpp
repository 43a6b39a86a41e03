/*
 * Turns the stored constants of Literals into usable texts, one function per text, converting
 * again at each call; nothing is cached, so the functions share no state and may be called in any
 * order. The address prefix and the mailbox come out as bytes through Unscramble, the other texts
 * as QString through PlainText. The web host, its port and the fallback host look at the
 * environment before they turn to their constant.
 */
#include "server/WebLiterals.h"

#include "foundation/Literals.h"
#include "foundation/TextUtils.h"

#include <QtGlobal>

namespace WebLiterals {

namespace {

// An unset, empty or all-blank variable counts as absent and gives the built-in text; otherwise
// the trimmed value is used, so " localhost " becomes "localhost".
QString fromEnvironment(const char* name, const char* scrambled)
{
    const QString value = qEnvironmentVariable(name).trimmed();
    return value.isEmpty() ? TextUtils::PlainText(scrambled) : value;
}

} // namespace

QByteArray scheme()
{
    return TextUtils::Unscramble(Literals::WebScheme);
}

QByteArray mailbox()
{
    return TextUtils::Unscramble(Literals::WebMailbox);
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
    return TextUtils::PlainText(Literals::WebConfigFolder);
}

QString configFile()
{
    return TextUtils::PlainText(Literals::WebConfigFile);
}

QString builtInServerHost()
{
    return TextUtils::PlainText(Literals::WebServerHost);
}

QString builtInServerPort()
{
    return TextUtils::PlainText(Literals::WebServerPort);
}

QString builtInBannerFolder()
{
    return TextUtils::PlainText(Literals::WebBannerFolder);
}

QString upgradePage()
{
    return TextUtils::PlainText(Literals::WebUpgradePage);
}

QString categoryFolder()
{
    return TextUtils::PlainText(Literals::WebCategoryFolder);
}

QString categoriesFile()
{
    return TextUtils::PlainText(Literals::WebCategoriesFile);
}

QString regionsFile()
{
    return TextUtils::PlainText(Literals::WebRegionsFile);
}

QString countriesFile()
{
    return TextUtils::PlainText(Literals::WebCountriesFile);
}

QString connectionHelpPage()
{
    return TextUtils::PlainText(Literals::WebHelpPage);
}

} // namespace WebLiterals
