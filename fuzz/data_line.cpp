// The data-file line codec: any bytes as a file. Every line that parses must be written back
// by the encoder as a line that parses to the same fields, and every field's conversions
// must hold up.

#include "foundation/DataLineCodec.h"
#include "FuzzSupport.h"

#include <cmath>

using DataLineCodec::Field;

namespace {

bool sameField(const Field& a, const Field& b)
{
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
    case Field::Kind::Empty:
        return true;
    case Field::Kind::Text: {
        // A line cannot hold a line break: the encoder writes each as a blank.
        QByteArray text = a.text;
        text.replace('\r', ' ').replace('\n', ' ');
        return text == b.text;
    }
    case Field::Kind::Number:
        return a.number == b.number || (std::isnan(a.number) && std::isnan(b.number));
    case Field::Kind::Boolean:
        return a.boolean == b.boolean;
    case Field::Kind::Date:
        return a.date == b.date;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::beginRun();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<DataLineCodec::Line> lines = DataLineCodec::parseLines(bytes);
    int previous = 0;
    for (const DataLineCodec::Line& line : lines) {
        FUZZ_CHECK(line.number > previous);
        previous = line.number;
        if (!line.ok())
            continue;
        for (const Field& field : line.fields) {
            field.toText();
            field.toNumber();
            field.toInteger();
            field.toBool();
            field.toDate();
        }
        QByteArray encoded = DataLineCodec::encodeLine(line.fields);
        FUZZ_CHECK(encoded.endsWith("\r\n"));
        encoded.chop(2);
        QString error;
        const auto again = DataLineCodec::parseLine(encoded, &error);
        FUZZ_CHECK(again.has_value());
        FUZZ_CHECK(again->size() == line.fields.size());
        for (qsizetype i = 0; i < again->size(); ++i)
            FUZZ_CHECK(sameField(line.fields.at(i), again->at(i)));
    }
    return 0;
}
