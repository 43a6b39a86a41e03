// The HTTP client's reading of an answer: status line, header end, lengths and framing.
// The first byte gives the number of split points that follow (one byte each); the rest is
// the answer, fed in the pieces the split points cut. However an answer is cut, it must
// read the same as when it arrives whole.

#include "FuzzSupport.h"
#include "server/HttpResponse.h"

#include <algorithm>
#include <QList>

namespace {

struct Reading
{
    QByteArray body;
    int status = 0;
    qint64 length = -1;
    http::ResponseHead::Fault fault = http::ResponseHead::Fault::None;
    bool statusLine = false;
    bool headerDone = false;

    bool operator==(const Reading&) const = default;
};

Reading read(const QByteArray& answer, const QList<qsizetype>& cuts)
{
    http::ResponseHead head;
    Reading reading;
    qsizetype from = 0;
    for (const qsizetype cut : cuts) {
        reading.body += head.feed(answer.mid(from, cut - from));
        from = cut;
        FUZZ_CHECK(head.contentLength() >= -1);
    }
    reading.body += head.feed(answer.mid(from));
    reading.body += head.finish();
    reading.status = head.statusCode();
    reading.length = head.contentLength();
    reading.fault = head.fault();
    reading.statusLine = head.hasStatusLine();
    reading.headerDone = head.headerDone();
    return reading;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::beginRun();
    fuzz::Input input(data, size);
    const int cutCount = input.byte() % 16;
    QList<qsizetype> steps;
    for (int i = 0; i < cutCount; ++i)
        steps.append(input.byte());
    const QByteArray answer = input.rest();
    QList<qsizetype> cuts;
    qsizetype at = 0;
    for (const qsizetype step : steps) {
        at = std::min(answer.size(), at + step);
        cuts.append(at);
    }

    const Reading whole = read(answer, {});
    const Reading pieces = read(answer, cuts);
    if (whole.fault == http::ResponseHead::Fault::HeaderTooLong) {
        // Refused as soon as the bound is passed: a status line further on is never read.
        FUZZ_CHECK(pieces.fault == whole.fault && pieces.body.isEmpty() && whole.body.isEmpty());
    } else {
        FUZZ_CHECK(whole == pieces);
    }
    FUZZ_CHECK(whole.body.size() <= answer.size());
    FUZZ_CHECK(answer.endsWith(whole.body));
    http::StripResponseHeader(answer);
    return 0;
}
