#pragma once

// A port for a listener of the test's own, free now and taken from outside the range that
// the system hands out to outgoing connections and to listeners on port 0. A listener that
// closes and opens again (the upload listener after each accepted peer) leaves its port
// without a socket for a while: a port of that range could meanwhile become the local port
// of any connection on the machine, and the listener could not have it back.

#include <fcntl.h>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TestPorts {

struct PortRange
{
    int low = 32768;
    int high = 60999;
};

// The system's range for outgoing connections.
inline PortRange EphemeralRange()
{
    QFile file(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> parts = file.readAll().simplified().split(' ');
    bool lowRead = false;
    bool highRead = false;
    const int low = parts.value(0).toInt(&lowRead);
    const int high = parts.value(1).toInt(&highRead);
    if (parts.size() != 2 || !lowRead || !highRead || low > high)
        return {};
    return {low, high};
}

// Holds `port` for this process until it ends: a lock on a file named after it, which every
// test process on the machine asks for before it takes a port. A port free now could
// otherwise be handed to two tests running at once (each probes it free, then listens on it
// later), and the one whose listener comes second would find it taken.
inline bool ReservePort(int port)
{
    const QByteArray folder = QDir::tempPath().toLocal8Bit() + "/bazvin-test-ports";
    ::mkdir(folder.constData(), 0777);
    const QByteArray path = folder + '/' + QByteArray::number(port);
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return true; // no lock to be had: the probe alone decides, as before
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    // The descriptor stays open, and the lock held, for the rest of the process.
    return true;
}

// A free port from 20000 up that lies outside that range (12000 to 13000 are left to the
// settings and end-to-end tests), reserved for this process; a system-chosen one when none
// can be found.
inline quint16 FreeListenPort()
{
    const PortRange taken = EphemeralRange();
    constexpr int first = 20000;
    const int below = taken.low > first ? taken.low - first : 0;
    const int above = taken.high < 65535 ? 65535 - taken.high : 0;
    for (int attempt = 0; below + above > 0 && attempt < 500; ++attempt) {
        const int pick = int(QRandomGenerator::global()->bounded(below + above));
        const int port = pick < below ? first + pick : taken.high + 1 + (pick - below);
        if (!ReservePort(port))
            continue;
        QTcpServer probe;
        if (probe.listen(QHostAddress::AnyIPv4, quint16(port)))
            return quint16(port);
    }
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace TestPorts
