#include "FuzzSupport.h"

#include "foundation/DataLineCodec.h"
#include "foundation/ShowStatus.h"
#include "platform/Questions.h"

#include <cstdio>
#include <cstdlib>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace fuzz {

namespace {

struct Process
{
    Process()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Nothing a target does may reach the user's own files: every folder is private.
        const QString root = folder.path();
        for (const char* name : {"data", "config", "cache", "state", "runtime", "home"})
            QDir(root).mkpath(QString::fromLatin1(name));
        QFile::setPermissions(root + QStringLiteral("/runtime"), QFileDevice::ReadOwner |
                                                                     QFileDevice::WriteOwner |
                                                                     QFileDevice::ExeOwner);
        qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/data")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/config")));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(root + QStringLiteral("/cache")));
        qputenv("XDG_STATE_HOME", QFile::encodeName(root + QStringLiteral("/state")));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root + QStringLiteral("/runtime")));
        qputenv("BAZVIN_HOME", QFile::encodeName(root + QStringLiteral("/home")));
        qputenv("HOME", QFile::encodeName(root + QStringLiteral("/home")));
        // Fuzzing logs nothing: a warning per run would drown the fuzzer's own output.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        app = new QApplication(argc, argv);
        SetStatusPanelWriter([](int, const QString&) {});
    }

    QTemporaryDir folder{QDir::tempPath() + QStringLiteral("/bazvin-fuzz-XXXXXX")};
    int argc = 1;
    char name[16] = "bazvin-fuzz";
    char* argv[2] = {name, nullptr};
    QApplication* app = nullptr;
};

Process& process()
{
    static Process* p = new Process; // never destroyed: the fuzzer ends the process itself
    return *p;
}

} // namespace

void fail(const char* expectation, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: expected %s\n", file, line, expectation);
    std::abort();
}

void beginRun(int answer)
{
    process();
    // What the last run left queued (deferred deletes, queued calls) goes now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    Questions::removeScript();
    Questions::installScript({}, answer);
}

QString scratchFolder()
{
    return process().folder.path();
}

bool onlyInside(const QString& root)
{
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    if (canonicalRoot.isEmpty())
        return false;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (info.isSymLink() ||
            !info.canonicalFilePath().startsWith(canonicalRoot + QLatin1Char('/')))
            return false;
    }
    // Beside the root only what the target made, and in the scratch folder only the
    // folders the process made.
    const auto names = [](const QString& folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                      QDir::NoDotAndDotDot);
    };
    const QString work = scratchFolder() + QStringLiteral("/work");
    if (QFileInfo(root).absolutePath() == work &&
        names(work) != QStringList{QFileInfo(root).fileName()})
        return false;
    const QStringList expected = {QStringLiteral("cache"),   QStringLiteral("config"),
                                  QStringLiteral("data"),    QStringLiteral("home"),
                                  QStringLiteral("runtime"), QStringLiteral("state"),
                                  QStringLiteral("work")};
    for (const QString& name : names(scratchFolder())) {
        if (!expected.contains(name))
            return false;
    }
    return true;
}

void emptyFolder(const QString& path)
{
    QDir dir(path);
    dir.removeRecursively();
    dir.mkpath(QStringLiteral("."));
}

uint8_t Input::byte()
{
    return atEnd() ? 0 : uint8_t(m_bytes[m_pos++]);
}

QByteArray Input::chunk(int lengthShift)
{
    const qsizetype length = qsizetype(byte()) << lengthShift;
    const QByteArray piece = m_bytes.mid(m_pos, length);
    m_pos += piece.size();
    return piece;
}

QByteArray Input::arrival(int lengthShift)
{
    const QByteArray piece = chunk(lengthShift);
    if (!piece.isEmpty() || atEnd())
        return piece;
    return QByteArray(qsizetype(byte()) * 32 * 1024, 'x');
}

QByteArray Input::rest()
{
    const QByteArray piece = m_bytes.mid(m_pos);
    m_pos = m_bytes.size();
    return piece;
}

void checkDataFileHead(const QString& path, const QByteArray& bytes, uint8_t choice)
{
    const DataLineCodec::Limits limits{(choice >> 3) * 8 + 1, choice & 7};
    const auto fileBytes = [](const QString& name) {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    };
    const DataLineCodec::Head head = DataLineCodec::readHead(path, limits);
    FUZZ_CHECK(head.opened);
    FUZZ_CHECK(bytes.startsWith(head.bytes));
    FUZZ_CHECK(head.cut == (head.bytes != bytes));
    int lines = 0;
    for (const QByteArray& line : head.bytes.split('\n'))
        lines += line.trimmed().isEmpty() ? 0 : 1;
    FUZZ_CHECK(lines <= limits.lines || !head.cut);
    if (!head.cut)
        return;
    FUZZ_CHECK(head.bytes.size() <= limits.bytes);
    FUZZ_CHECK(head.bytes.isEmpty() || head.bytes.endsWith('\n'));
    FUZZ_CHECK(!head.keptCopy.isEmpty() && fileBytes(head.keptCopy) == bytes);
    FUZZ_CHECK(fileBytes(path) == bytes);
    // A save replaces the file by a new one, as the atomic writer does (here without waiting
    // for the disk, which would slow the fuzzer down a hundredfold).
    const auto save = [&path](const QByteArray& content) {
        QFile next(path + QStringLiteral(".next"));
        return next.open(QIODevice::WriteOnly) && next.write(content) == content.size() &&
               next.flush() &&
               ::rename(QFile::encodeName(next.fileName()).constData(),
                        QFile::encodeName(path).constData()) == 0;
    };
    FUZZ_CHECK(save(head.bytes));
    FUZZ_CHECK(fileBytes(head.keptCopy) == bytes);
    // A second read of the same cut file finds it kept already.
    FUZZ_CHECK(save(bytes));
    const DataLineCodec::Head again = DataLineCodec::readHead(path, limits);
    FUZZ_CHECK(again.cut && !again.keptCopy.isEmpty() && fileBytes(again.keptCopy) == bytes);
}

} // namespace fuzz

// Stands in for Wait::pumpFor in every fuzz program (linked with --wrap): what is waiting is
// handled, but no time passes.
extern "C" void __wrap__ZN4Wait7pumpForEi(int)
{
    QCoreApplication::processEvents();
}
