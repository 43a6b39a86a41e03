#include "server/ServerSettings.h"

#include "foundation/Literals.h"
#include "foundation/TextUtils.h"

namespace ServerSettings {

namespace {
QString plain(const char* scrambled)
{
    return QString::fromLatin1(TextUtils::Unscramble(QByteArray(scrambled)));
}
} // namespace

// PENDING-FOUNDATION: settings store and credentials are wired when they land.
int16_t ListenPort()
{
    return 12000;
}

QString ProfileValue(int)
{
    return {};
}

void LoadStoredCredentials() {}

QString AdsInvisibleKey()
{
    return plain(Literals::DontShowAdsInvisible);
}

QString AutostartOfferKey()
{
    return plain(Literals::DontShowAutostartOffer);
}

bool AutostartOfferSuppressed()
{
    return false;
}

void SaveAutostart(bool) {}

QString ConnectionHelpPage()
{
    return QStringLiteral("help/connection.html");
}

} // namespace ServerSettings
