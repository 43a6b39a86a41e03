#pragma once

// The shell's "Open": web pages, files and mail links go to the desktop's handler for them.
// Everything the program opens passes through here, so tests can record instead of opening.

#include <functional>
#include <QList>
#include <QString>
#include <QUrl>

namespace ShellOpen {

// Opens the address with the desktop's handler; false when nothing could open it.
bool open(const QUrl& target);

// Opens a local file (a viewing page, a downloaded file) with its handler.
bool openFile(const QString& path);

// What `open` hands its addresses to; an empty function restores the desktop's handler.
using Opener = std::function<bool(const QUrl&)>;
void setOpener(Opener opener);

// For tests: records every address instead of opening it, answering `result`.
class Recorder
{
public:
    explicit Recorder(bool result = true);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    const QList<QUrl>& opened() const { return m_opened; }

private:
    QList<QUrl> m_opened;
};

} // namespace ShellOpen
