// How the web client's header reading grows with the header: headers of 8 to 64 KiB fed
// one byte at a time, as a server that trickles would send them. The time per KiB stays
// flat when the header end is searched once; it would grow with the size if every chunk
// searched the whole header again.

#include "server/HttpResponse.h"

#include <cstdio>
#include <QElapsedTimer>

int main()
{
    std::printf("header KiB   ms total   us per KiB\n");
    for (int kib : {8, 16, 32, 64}) {
        const QByteArray start = "HTTP/1.0 200 OK\r\nX-Pad: ";
        const QByteArray header =
            start + QByteArray(kib * 1024 - start.size() - 4, 'x') + "\r\n\r\nbody";
        QElapsedTimer timer;
        timer.start();
        constexpr int kRounds = 5;
        QByteArray body;
        for (int round = 0; round < kRounds; ++round) {
            http::ResponseHead head;
            body.clear();
            for (qsizetype at = 0; at < header.size(); ++at)
                body += head.feed(header.mid(at, 1));
        }
        const double ms = double(timer.nsecsElapsed()) / 1e6 / kRounds;
        std::printf("%10d %10.2f %12.1f%s\n", kib, ms, ms * 1000.0 / kib,
                    body == "body" ? "" : "   (body not found!)");
    }
    return 0;
}
