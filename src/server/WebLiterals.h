#pragma once

// The built-in texts of the web side: hosts, port, paths and file names of the marketplace's
// web servers, and the fixed parts of the HTTP requests.

#include <QByteArray>
#include <QString>

namespace WebLiterals {

// The prefix that makes an absolute address of a host and a path.
QByteArray scheme();
// The placeholder mailbox of the From line of proxied requests.
QByteArray mailbox();

// The program's web site: the bootstrap server of the start-up configuration, the reference
// files and the banners. $BAZVIN_WEB_HOST and $BAZVIN_WEB_PORT override them (tests, a local
// marketplace).
QString webHost();
QString webPort();
// The second server asked for the start-up configuration when the first does not answer.
QString fallbackHost();

// Folder and file name of the start-up configuration page.
QString configFolder();
QString configFile();

// The marketplace server the configuration may replace.
QString builtInServerHost();
QString builtInServerPort();

// The banner folder used when the configuration names none.
QString builtInBannerFolder();

// The page offered when a newer version exists.
QString upgradePage();

// Folder of the reference files on the web server, their names (the same in the program
// folder) and the help page of their download box.
QString categoryFolder();
QString categoriesFile();
QString regionsFile();
QString countriesFile();
QString connectionHelpPage();

} // namespace WebLiterals
