// bazvin-e2e-account: writes a user's account and listening port into the settings of the
// XDG_CONFIG_HOME it runs under, as a sign-up through the welcome window would have left them,
// so that a client started there logs in to the local marketplace by itself.
//
//   bazvin-e2e-account --user NAME --password PASSWORD --email ADDRESS --listen-port N

#include "foundation/Credentials.h"
#include "foundation/Literals.h"
#include "foundation/Reg.h"
#include "foundation/TextUtils.h"

#include <cstdio>
#include <QCommandLineParser>
#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("User name."),
                                  QStringLiteral("name"));
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("Password."),
                                      QStringLiteral("password"));
    const QCommandLineOption email(QStringLiteral("email"), QStringLiteral("E-mail address."),
                                   QStringLiteral("address"));
    const QCommandLineOption listenPort(QStringLiteral("listen-port"),
                                        QStringLiteral("Port the upload program listens on."),
                                        QStringLiteral("port"));
    parser.addOptions({user, password, email, listenPort});
    parser.addHelpOption();
    parser.process(app);
    if (!parser.isSet(user) || !parser.isSet(password)) {
        std::fprintf(stderr, "bazvin-e2e-account: --user and --password are needed\n");
        return 2;
    }
    Reg::SaveCredentials(parser.value(user).toLower(), parser.value(password), parser.value(email));
    if (parser.isSet(listenPort))
        Reg::SaveTextSetting(TextUtils::PlainText(Literals::SettingListenPort),
                             parser.value(listenPort));
    return 0;
}
