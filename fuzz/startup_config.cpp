// The start-up configuration page as the web server sends it: the wrapper cut off, the INI
// text inside read by the program's INI reader from the program folder, and the keys
// applied in their order. The first chunk is the stored reference date, the rest the page.

#include "foundation/FileHelpers.h"
#include "FuzzSupport.h"
#include "platform/CodePage.h"
#include "platform/ProgramFolder.h"
#include "server/ServerGlobals.h"
#include "server/StartupConfig.h"

#include <QDate>
#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::beginRun();
    resetServerGlobals();
    WriteBuiltInStartupValues();
    SetWebPageOpener([](const QString&, bool) {});

    fuzz::Input input(data, size);
    const QString storedDate = CodePage::toUnicode(input.chunk());
    const QByteArray page = input.rest();
    ParseConfigDate(storedDate);

    const QByteArray text = CutConfigWrapper(page);
    FUZZ_CHECK(text.size() <= page.size());
    const QString local = ProgramFolder::file(QStringLiteral("temp.txt"));
    {
        QFile ini(local);
        if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        ini.write(text);
    }
    const ConfigValueReader read = [&local](const QString& section, const QString& key) {
        const QByteArray value = FileHelpers::ReadIniValue(CodePage::fromUnicode(section),
                                                           CodePage::fromUnicode(key), local);
        FUZZ_CHECK(value.size() <= 255);
        return CodePage::toUnicode(value);
    };
    ApplyStartupConfig(read, OwnVersionText(), storedDate);

    const ServerGlobals& g = serverGlobals();
    FUZZ_CHECK(!g.ServerHost.isEmpty() && !g.ServerHost.contains(QChar(0)));
    FUZZ_CHECK(!g.BannerServer.contains(QChar(0)) && !g.BannerPath.contains(QChar(0)));
    FUZZ_CHECK(g.IdleIntervalCap > 0);
    return 0;
}
