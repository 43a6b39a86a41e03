/*
 * Passes addresses to one process-wide replaceable function, or to QDesktopServices while that
 * function is empty.
 */
#include "platform/ShellOpen.h"

#include <QDesktopServices>

namespace ShellOpen {

namespace {

Opener& currentOpener()
{
    static Opener opener;
    return opener;
}

} // namespace

bool open(const QUrl& target)
{
    if (const Opener& opener = currentOpener())
        return opener(target);
    return QDesktopServices::openUrl(target);
}

bool openFile(const QString& path)
{
    return open(QUrl::fromLocalFile(path));
}

void setOpener(Opener opener)
{
    currentOpener() = std::move(opener);
}

Recorder::Recorder(bool result)
{
    setOpener([this, result](const QUrl& url) {
        m_opened.append(url);
        return result;
    });
}

Recorder::~Recorder()
{
    // The lambda holds `this`, so it has to go with the object; an opener set earlier is not
    // brought back.
    setOpener(nullptr);
}

} // namespace ShellOpen
