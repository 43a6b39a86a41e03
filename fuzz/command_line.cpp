// The program's command line and the bazvin: links it carries: the whole input is the line.
// The search a link asks for must come out harmless: no byte below 0x20, no field separator
// of the server, at most 255 bytes a text.

#include "FuzzSupport.h"
#include "platform/CodePage.h"
#include "shell/CommandLine.h"

namespace {

bool harmless(const QString& text)
{
    const QByteArray bytes = CodePage::fromUnicode(text);
    if (bytes.size() > 255)
        return false;
    for (const char c : bytes) {
        if (uint8_t(c) < 0x20 || uint8_t(c) == 0xFE)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::beginRun();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // The line as the system hands it over (UTF-8), and as a link's bytes may decode.
    for (const QString& line : {QString::fromUtf8(bytes), CodePage::toUnicode(bytes)}) {
        const ParsedCommandLine parsed = ReadCommandLine(line);
        FUZZ_CHECK(parsed.code >= LaunchNone && parsed.code <= LaunchResetUpload);
        if (parsed.hasSearch) {
            FUZZ_CHECK(harmless(parsed.search.Title));
            FUZZ_CHECK(harmless(parsed.search.UserName));
        }
        const SearchCriteria query = ParseSearchQuery(line);
        FUZZ_CHECK(harmless(query.Title) && harmless(query.UserName));
        // The start itself, which writes the pending search of a link into the program folder.
        ParseCommandLine(line);
    }
    return 0;
}
