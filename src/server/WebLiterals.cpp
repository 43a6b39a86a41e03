#include "server/WebLiterals.h"

#include <QtGlobal>

namespace WebLiterals {

namespace {

QString fromEnvironment(const char* name, const QString& builtIn)
{
    const QString value = qEnvironmentVariable(name).trimmed();
    return value.isEmpty() ? builtIn : value;
}

} // namespace

QByteArray scheme()
{
    return QByteArrayLiteral("http://");
}

QByteArray mailbox()
{
    return QByteArrayLiteral("guest@bazvin.example");
}

QString webHost()
{
    return fromEnvironment("BAZVIN_WEB_HOST", QStringLiteral("www.bazvin.example"));
}

QString webPort()
{
    return fromEnvironment("BAZVIN_WEB_PORT", QStringLiteral("80"));
}

QString fallbackHost()
{
    // A local marketplace has a single web server: the override stands for both.
    return fromEnvironment("BAZVIN_WEB_HOST", QStringLiteral("www2.bazvin.example"));
}

QString configFolder()
{
    return QStringLiteral("/client/");
}

QString configFile()
{
    return QStringLiteral("startup.html");
}

QString builtInServerHost()
{
    return QStringLiteral("market.bazvin.example");
}

QString builtInServerPort()
{
    return QStringLiteral("7070");
}

QString builtInBannerFolder()
{
    return QStringLiteral("/banners/");
}

QString upgradePage()
{
    return QStringLiteral("/upgrade.html");
}

QString categoryFolder()
{
    return QStringLiteral("/cats/");
}

QString categoriesFile()
{
    return QStringLiteral("categories.dat");
}

QString regionsFile()
{
    return QStringLiteral("regions.dat");
}

QString countriesFile()
{
    return QStringLiteral("countries.dat");
}

QString connectionHelpPage()
{
    return QStringLiteral("/help/connection.html");
}

} // namespace WebLiterals
