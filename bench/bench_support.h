#pragma once

// What the benchmarks that load the program folder's files share: a program folder of their
// own, the files written into it, and the heap in use.

#include <malloc.h>
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace BenchSupport {

// An empty program folder for this process, on the offscreen platform; made before the
// application object, kept until the end.
class ProgramFolderOfItsOwn
{
public:
    ProgramFolderOfItsOwn()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("BAZVIN_HOME", QFile::encodeName(m_home.path()));
    }

private:
    QTemporaryDir m_home;
};

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// The heap the program holds, freed pages given back first.
inline size_t heapInUse()
{
    malloc_trim(0);
    return mallinfo2().uordblks;
}

} // namespace BenchSupport
