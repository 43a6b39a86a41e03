// bazvin-test-market: a local marketplace for end-to-end tests and for trying the client.
// It runs the fake marketplace server on loopback and prints the port it listens on.
//
//   bazvin-test-market [--port N] [--user name:password]...

#include "FakeMarketServer.h"

#include <cstdio>
#include <QCommandLineParser>
#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("bazvin-test-market"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A local Bazvin marketplace on loopback."));
    parser.addHelpOption();
    const QCommandLineOption portOption(
        QStringLiteral("port"), QStringLiteral("Marketplace server port (0: any free port)."),
        QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption userOption(QStringLiteral("user"),
                                        QStringLiteral("A user that exists from the start."),
                                        QStringLiteral("name:password"));
    parser.addOption(portOption);
    parser.addOption(userOption);
    parser.process(app);

    FakeMarketServer market;
    for (const QString& user : parser.values(userOption)) {
        const qsizetype colon = user.indexOf(QLatin1Char(':'));
        if (colon > 0)
            market.addUser(user.left(colon), user.mid(colon + 1));
    }
    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535 || !market.start(static_cast<quint16>(port))) {
        std::fprintf(stderr, "bazvin-test-market: cannot listen on port %s\n",
                     qPrintable(parser.value(portOption)));
        return 1;
    }
    std::printf("market port %u\n", unsigned(market.port()));
    std::fflush(stdout);
    return app.exec();
}
