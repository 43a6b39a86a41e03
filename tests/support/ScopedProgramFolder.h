#pragma once

// Points the program folder ($BAZVIN_HOME) at a fresh temporary folder for one test and
// puts the previous value back afterwards.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class ScopedProgramFolder
{
public:
    ScopedProgramFolder();
    ~ScopedProgramFolder();
    ScopedProgramFolder(const ScopedProgramFolder&) = delete;
    ScopedProgramFolder& operator=(const ScopedProgramFolder&) = delete;

    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious;
};
