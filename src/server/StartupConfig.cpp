#include "server/StartupConfig.h"

#include "foundation/FileHelpers.h"
#include "foundation/Literals.h"
#include "foundation/Reg.h"
#include "foundation/TextUtils.h"
#include "platform/CodePage.h"
#include "platform/ProgramFolder.h"
#include "platform/Questions.h"
#include "platform/ShellOpen.h"
#include "server/Http.h"
#include "server/ServerGlobals.h"
#include "server/WebLiterals.h"

#include <cmath>
#include <optional>
#include <QDate>
#include <QFile>
#include <QLocale>
#include <QUrl>

namespace {

const QByteArray kWrapperStart("<Html><body>");
const QByteArray kWrapperEnd("</body></html>");
// The start tag and the line end behind it.
constexpr qsizetype kWrapperStartLength = 14;
// The line end before the end tag.
constexpr qsizetype kLineEndLength = 2;
// The cap of the idle interval when the configuration gives none that can be used.
constexpr int16_t kDefaultIdleCap = 59;

std::function<void(const QString&, bool)>& webPageOpener()
{
    static std::function<void(const QString&, bool)> opener;
    return opener;
}

// A number as the configuration writes it: decimal text, C locale.
std::optional<double> number(const QString& text)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// A whole number of 16 bits, rounded half to even.
std::optional<int16_t> shortNumber(const QString& text)
{
    const std::optional<double> value = number(text);
    if (!value)
        return std::nullopt;
    const double rounded = std::nearbyint(*value);
    if (rounded < -32768 || rounded > 32767)
        return std::nullopt;
    return int16_t(rounded);
}

// "True" or "False" in any letter case, or a number (0 is false).
std::optional<bool> boolean(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (trimmed.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    if (const std::optional<double> value = number(trimmed))
        return *value != 0;
    return std::nullopt;
}

std::optional<uint16_t> portNumber(const QString& text)
{
    bool ok = false;
    const uint value = text.trimmed().toUInt(&ok);
    if (!ok || value < 1 || value > 65535)
        return std::nullopt;
    return uint16_t(value);
}

// A host or folder name from the configuration; one holding a NUL, which would cut it short
// wherever it is used, counts as not given.
QString usableName(const QString& text)
{
    return text.contains(QChar(0)) ? QString() : text;
}

uint16_t builtInServerPort()
{
    return portNumber(WebLiterals::builtInServerPort()).value_or(0);
}

} // namespace

void SetWebPageOpener(std::function<void(const QString& page, bool minimise)> opener)
{
    webPageOpener() = std::move(opener);
}

void OfferUpgrade(const QString& text)
{
    if (text.isEmpty())
        return;
    const int answer = Questions::MsgBox(
        text, Questions::Buttons::YesNo,
        QStringLiteral("A newer version of Bazvin is available. Do you wish to upgrade?"),
        Questions::Icon::Question);
    if (answer != Questions::Yes)
        return;
    if (webPageOpener()) {
        webPageOpener()(WebLiterals::upgradePage(), false);
        return;
    }
    // Before the main window has installed its opener, the page of the web site goes
    // straight to the desktop's browser.
    ShellOpen::open(QUrl(CodePage::toUnicode(WebLiterals::scheme()) + WebLiterals::webHost() +
                         WebLiterals::upgradePage()));
}

QByteArray CutConfigWrapper(const QByteArray& page)
{
    const qsizetype start = page.indexOf(kWrapperStart);
    const QByteArray rest = page.mid((start < 0 ? -1 : start) + kWrapperStartLength);
    const qsizetype end = rest.indexOf(kWrapperEnd);
    if (end < 0)
        return rest;
    return rest.left(qMax<qsizetype>(0, end - kLineEndLength));
}

bool IsNewerVersion(const QString& configured, const QString& own)
{
    return QString::compare(configured, own, Qt::CaseSensitive) > 0;
}

namespace {

// A whole number written with digits only (no sign, no blanks), of at most `maxDigits`.
std::optional<int> digits(const QString& text, int maxDigits)
{
    if (text.isEmpty() || text.size() > maxDigits)
        return std::nullopt;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    return text.toInt();
}

// A year as the desktop's date reading takes it: one or two digits are 2000 to 2029 below
// 30 and 1930 to 1999 from 30 on.
std::optional<int> year(const QString& text)
{
    const std::optional<int> value = digits(text, 4);
    if (!value)
        return std::nullopt;
    if (text.size() <= 2)
        return *value < 30 ? 2000 + *value : 1900 + *value;
    return value;
}

QDate dateOf(std::optional<int> y, std::optional<int> m, std::optional<int> d)
{
    return y && m && d ? QDate(*y, *m, *d) : QDate();
}

} // namespace

QDate ParseConfigDate(const QString& text)
{
    static const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                          "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    const QString trimmed = text.trimmed();
    const QStringList dashed = trimmed.split(QLatin1Char('-'));
    if (dashed.size() == 3) {
        for (int month = 0; month < 12; ++month) {
            if (dashed[1].compare(QLatin1String(kMonths[month]), Qt::CaseInsensitive) == 0)
                return dateOf(year(dashed[2]), month + 1, digits(dashed[0], 2));
        }
        // ISO order, the year written whole.
        if (dashed[0].size() == 4)
            return dateOf(digits(dashed[0], 4), digits(dashed[1], 2), digits(dashed[2], 2));
        return QDate();
    }
    const QStringList slashed = trimmed.split(QLatin1Char('/'));
    if (slashed.size() == 3)
        return dateOf(year(slashed[2]), digits(slashed[0], 2), digits(slashed[1], 2));
    return QDate();
}

void ApplyStartupConfig(const ConfigValueReader& read, const QString& ownVersion,
                        const QString& storedReferenceDate)
{
    ServerGlobals& g = serverGlobals();
    const QString client = QStringLiteral("CLIENT");
    const QString server = QStringLiteral("SERVER");

    const QString ip = read(client, QStringLiteral("ip"));
    if (TextUtils::IsDottedQuad(CodePage::fromUnicode(ip))) {
        g.LocalAddress = g.OwnAddress;
        g.OwnAddress = ip;
    }

    const QString version = read(client, QStringLiteral("version"));
    if (!version.isEmpty() && IsNewerVersion(version, ownVersion))
        OfferUpgrade(read(client, QStringLiteral("upgrade")));

    const std::optional<bool> firewall = boolean(read(client, QStringLiteral("firewall")));
    if (!firewall)
        return;
    g.UseWebSelfTest = *firewall;

    const QString serverIp = usableName(read(server, QStringLiteral("ip")));
    g.ServerHost = serverIp.isEmpty() ? WebLiterals::builtInServerHost() : serverIp;
    g.ServerPort = portNumber(read(server, QStringLiteral("port"))).value_or(builtInServerPort());
    const QString idle = read(server, QStringLiteral("idle"));
    if (number(idle)) {
        const std::optional<int16_t> cap = shortNumber(idle);
        if (!cap)
            return;
        // A cap of no minutes or less would make every login idle at once.
        g.IdleIntervalCap = *cap > 0 ? *cap : kDefaultIdleCap;
    } else {
        g.IdleIntervalCap = kDefaultIdleCap;
    }

    const QString bannerServer = usableName(read(client, QStringLiteral("bSvr")));
    g.BannerServer = bannerServer.isEmpty() ? WebLiterals::webHost() : bannerServer;
    const QString bannerPath = usableName(read(client, QStringLiteral("bPath")));
    g.BannerPath = bannerPath.isEmpty() ? WebLiterals::builtInBannerFolder() : bannerPath;
    const std::optional<int16_t> bannerCount = shortNumber(read(client, QStringLiteral("bNum")));
    if (!bannerCount)
        return;
    g.BannerCount = *bannerCount;

    const QString categories = read(client, QStringLiteral("categories"));
    const QDate newest = ParseConfigDate(categories);
    const QDate stored = ParseConfigDate(storedReferenceDate);
    g.ReferenceUpdateNeeded =
        !(newest.isValid() && !categories.isEmpty() && stored.isValid()) || stored < newest;
}

QString OwnVersionText()
{
    return QStringLiteral(BAZVIN_VERSION);
}

void WriteBuiltInStartupValues()
{
    ServerGlobals& g = serverGlobals();
    g.ServerHost = WebLiterals::builtInServerHost();
    g.ServerPort = builtInServerPort();
    g.BannerServer = WebLiterals::webHost();
    g.BannerPath = WebLiterals::builtInBannerFolder();
}

void FetchStartupConfig()
{
    const QString local = ProgramFolder::file(TextUtils::PlainText(Literals::TempFile));
    QFile::remove(local);

    const QString file = WebLiterals::configFile();
    const QString folder = WebLiterals::configFolder();
    const QString port = WebLiterals::webPort();
    // The page is read whole into memory: it is fetched with the bounds of a text.
    if (!http::HttpGetFile(file, local, WebLiterals::webHost(), folder, port, true,
                           http::BodyKind::Text))
        http::HttpGetFile(file, local, WebLiterals::fallbackHost(), folder, port, true,
                          http::BodyKind::Text);

    // The INI text replaces the page in the same file, which stays until the next start.
    QByteArray page;
    {
        QFile fetched(local);
        if (fetched.open(QIODevice::ReadOnly))
            page = fetched.readAll();
    }
    QFile::remove(local);
    QFile ini(local);
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    const QByteArray text = CutConfigWrapper(page);
    if (ini.write(text) != text.size())
        return;
    ini.close();

    const ConfigValueReader read = [&local](const QString& section, const QString& key) {
        return CodePage::toUnicode(FileHelpers::ReadIniValue(CodePage::fromUnicode(section),
                                                             CodePage::fromUnicode(key), local));
    };
    ApplyStartupConfig(read, OwnVersionText(), Reg::GetReferenceDate());
}
