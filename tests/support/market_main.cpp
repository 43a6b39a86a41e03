// bazvin-test-market: a local marketplace for end-to-end tests and for trying the client.
// It runs the fake marketplace server and, beside it, the fake web server that serves the
// start-up configuration naming that server and the reference files, both on loopback, and
// prints their ports. Point the client at it with BAZVIN_WEB_HOST=127.0.0.1 and
// BAZVIN_WEB_PORT set to the web port.
//
//   bazvin-test-market [--port N] [--web-port N] [--user name:password]...
//                      [--listing field|field|...]... [--fill N]
//
// A --listing holds the 18 fields of a post (title to the seller's address and port) apart by
// "|"; --fill N adds N listings titled "Item 1" to "Item N" of the seller "filler".

#include "FakeMarketServer.h"
#include "FakeWebServer.h"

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
    const QCommandLineOption webPortOption(QStringLiteral("web-port"),
                                           QStringLiteral("Web server port (0: any free port)."),
                                           QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption listingOption(QStringLiteral("listing"),
                                           QStringLiteral("A listing that exists from the start."),
                                           QStringLiteral("fields"));
    const QCommandLineOption fillOption(QStringLiteral("fill"),
                                        QStringLiteral("Adds this many listings of one seller."),
                                        QStringLiteral("count"), QStringLiteral("0"));
    parser.addOption(listingOption);
    parser.addOption(fillOption);
    parser.addOption(portOption);
    parser.addOption(webPortOption);
    parser.addOption(userOption);
    parser.process(app);

    FakeMarketServer market;
    for (const QString& user : parser.values(userOption)) {
        const qsizetype colon = user.indexOf(QLatin1Char(':'));
        if (colon > 0)
            market.addUser(user.left(colon), user.mid(colon + 1));
    }
    for (const QString& listing : parser.values(listingOption))
        market.addListing(listing.toLatin1().split('|'));
    const int fill = parser.value(fillOption).toInt();
    for (int i = 1; i <= fill; ++i)
        market.addListing({"Item " + QByteArray::number(i), "Sports", "Bikes", "Road",
                           QByteArray::number(i % 500 + 1), "1", "0", "each", "Barely used",
                           "TORONTO", "ON", "Canada", "", "filler", "", "05MAR2026", "127.0.0.1",
                           "12001"});
    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535 || !market.start(static_cast<quint16>(port))) {
        std::fprintf(stderr, "bazvin-test-market: cannot listen on port %s\n",
                     qPrintable(parser.value(portOption)));
        return 1;
    }
    FakeWebServer web;
    const uint webPort = parser.value(webPortOption).toUInt(&portOk);
    if (!portOk || webPort > 65535 || !web.start(static_cast<quint16>(webPort))) {
        std::fprintf(stderr, "bazvin-test-market: cannot listen on web port %s\n",
                     qPrintable(parser.value(webPortOption)));
        return 1;
    }
    web.serveMarketplace("127.0.0.1", market.port());
    std::printf("market port %u\n", unsigned(market.port()));
    std::printf("web port %u\n", unsigned(web.port()));
    std::fflush(stdout);
    return app.exec();
}
