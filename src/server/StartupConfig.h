#pragma once

// The start-up configuration: a small INI text inside an HTML wrapper, fetched from the
// bootstrap web server (or its fallback) once per run, before the reference files are
// checked. It tells the program its own address as the web server saw it, offers a newer
// version, and sets where the marketplace server listens, the cap of the idle interval, the
// banners and whether the reference files are out of date (ServerGlobals).

#include <functional>
#include <QByteArray>
#include <QString>

// Gives the server link's configuration variables their built-in values: the marketplace
// server, the banner host and folder. The start writes them once, before the fetch, so that
// a configuration that cannot be fetched or read leaves working values.
void WriteBuiltInStartupValues();

// Fetches the page into temp.txt in the program folder, cuts the wrapper and applies the
// keys. No result; a server that does not answer leaves the variables as they were.
void FetchStartupConfig();

// Asks whether to upgrade when `text` is not empty; Yes opens the upgrade page.
void OfferUpgrade(const QString& text);

// The main window installs how a page of the web site is opened (page, minimise first).
void SetWebPageOpener(std::function<void(const QString& page, bool minimise)> opener);

// --- The parts of the fetch, for tests -------------------------------------------------

// The INI text inside the page: from 14 characters after the first "<Html><body>" (the
// page's 14th character on when there is none) to 3 characters before the first
// "</body></html>" of what is left (to the end when there is none).
QByteArray CutConfigWrapper(const QByteArray& page);

// The configured version is newer when its text compares greater, code by code.
bool IsNewerVersion(const QString& configured, const QString& own);

// "DD-MMM-YYYY" (English month, any case), "YYYY-MM-DD" or "M/D/YYYY", days and months
// with or without their leading zero; a year of one or two digits is 2000-2029 below 30 and
// 1930-1999 from 30 on. Invalid otherwise.
class QDate;
QDate ParseConfigDate(const QString& text);

// Reads one key of the configuration.
using ConfigValueReader = std::function<QString(const QString& section, const QString& key)>;

// Applies the keys in their order; reading stops at the first value that cannot be used
// where the rules say so, keeping what was set before it.
void ApplyStartupConfig(const ConfigValueReader& read, const QString& ownVersion,
                        const QString& storedReferenceDate);

// The program's own version: major, minor and revision joined by ".".
QString OwnVersionText();
