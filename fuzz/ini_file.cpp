// The INI reader and writer: any bytes as a file, then one value written into it and read
// back. The first three bytes give the lengths of the section, key and value to write; the
// rest is the file.

#include "FuzzSupport.h"
#include "platform/IniFile.h"

namespace {

// A name a line of the file can hold as itself.
bool plainName(const QByteArray& name)
{
    for (const char c : name) {
        if (c == '=' || c == '[' || c == ']' || c == '\r' || c == '\n')
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::beginRun();
    fuzz::Input input(data, size);
    const QByteArray section = input.chunk();
    const QByteArray key = input.chunk();
    const QByteArray value = input.chunk();

    IniDocument doc = IniDocument::parse(input.rest());
    const QByteArray written = doc.toBytes();
    // What is written reads back as the same lines.
    FUZZ_CHECK(IniDocument::parse(written).toBytes() == written);
    doc.value(section, key);

    doc.setValue(section, key, value);
    if (plainName(section) && plainName(key)) {
        QByteArray expected = value;
        expected.replace('\r', ' ').replace('\n', ' ');
        const auto stored = IniDocument::parse(doc.toBytes()).value(section, key);
        FUZZ_CHECK(stored && *stored == expected.trimmed());
    }
    return 0;
}
