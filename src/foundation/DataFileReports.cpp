#include "foundation/DataFileReports.h"

#include "foundation/CustomMsgBox.h"
#include "foundation/DataLineCodec.h"
#include "foundation/ShowStatus.h"
#include "foundation/StayingNotice.h"

#include <QDir>
#include <QLoggingCategory>
#include <QSet>

namespace DataFileReports {

namespace {

Q_LOGGING_CATEGORY(lcUserData, "bazvin.userdata")

constexpr qint16 kExitMessageSeconds = 60;

const QString kTitle = QStringLiteral("Bazvin");

struct Unsaved
{
    QString path;
    SaveAgain saveAgain;
};

struct State
{
    bool holding = false;
    QStringList held;
    QList<Unsaved> unsaved;         // in the order their saves failed
    QSet<QString> shownThisSession; // files whose failure had a message of its own
    bool exiting = false;
    QSet<QString> triedAtExit; // files whose save ran since the exit began
    Writer writer;
};

State& state()
{
    static State s;
    return s;
}

qsizetype unsavedIndex(const QString& path)
{
    const QList<Unsaved>& unsaved = state().unsaved;
    for (qsizetype i = 0; i < unsaved.size(); ++i) {
        if (unsaved[i].path == path)
            return i;
    }
    return -1;
}

QString failureText(const QString& path, const QString& reason)
{
    QString text = QStringLiteral("Unable to save ") + QDir::toNativeSeparators(path);
    if (!reason.isEmpty())
        text += QStringLiteral(": ") + reason;
    return text + QStringLiteral(". Your changes are kept until the next save.");
}

// The first failure of a file in a session gets a message that stays until it is read; the
// status bar alone would lose it to the next routine text.
void showFailure(const QString& path, const QString& text)
{
    State& s = state();
    qCWarning(lcUserData, "%s", qPrintable(text));
    ShowStatus(text);
    if (s.exiting || s.shownThisSession.contains(path))
        return;
    s.shownThisSession.insert(path);
    ShowStayingNotice(text, kTitle);
}

} // namespace

void ReportDamage(const QString& text)
{
    if (text.isEmpty())
        return;
    qCWarning(lcUserData, "%s", qPrintable(text));
    if (state().holding)
        state().held.append(text);
    else
        ShowStatus(text);
}

void HoldDamageReports()
{
    state().holding = true;
}

void ShowHeldDamageReports()
{
    State& s = state();
    s.holding = false;
    if (s.held.isEmpty())
        return;
    const QString text = s.held.join(QStringLiteral("  "));
    s.held.clear();
    ShowStatus(text);
}

bool SaveLines(const QString& path, const QList<QByteArray>& lines, SaveAgain saveAgain)
{
    AtomicFile::Failure failure;
    const Writer& writer = state().writer;
    const bool saved =
        writer ? writer(path, lines, &failure) : DataLineCodec::writeFile(path, lines, &failure);
    return SaveOutcome(path, saved, failure.text, std::move(saveAgain));
}

void SetWriterForTests(Writer writer)
{
    state().writer = std::move(writer);
}

bool SaveOutcome(const QString& path, bool saved, const QString& reason, SaveAgain saveAgain)
{
    State& s = state();
    if (s.exiting)
        s.triedAtExit.insert(path);
    const qsizetype known = unsavedIndex(path);
    if (saved) {
        if (known >= 0)
            s.unsaved.removeAt(known);
        return true;
    }
    if (known >= 0)
        s.unsaved[known].saveAgain = std::move(saveAgain);
    else
        s.unsaved.append({path, std::move(saveAgain)});
    showFailure(path, failureText(path, reason));
    return false;
}

bool IsUnsaved(const QString& path)
{
    return unsavedIndex(path) >= 0;
}

QStringList UnsavedFiles()
{
    QStringList files;
    for (const Unsaved& file : state().unsaved)
        files << file.path;
    return files;
}

void BeginExit()
{
    State& s = state();
    s.exiting = true;
    s.triedAtExit.clear();
    CloseStayingNotice();
}

void SaveAgainAndTellUnsavedAtExit()
{
    State& s = state();
    s.exiting = true;
    // A save may change the list (it succeeds, or fails once more): walk a copy.
    const QList<Unsaved> unsaved = s.unsaved;
    for (const Unsaved& file : unsaved) {
        if (!s.triedAtExit.contains(file.path) && file.saveAgain)
            file.saveAgain();
    }
    const QStringList files = UnsavedFiles();
    if (files.isEmpty())
        return;
    QStringList shown;
    for (const QString& file : files)
        shown << QDir::toNativeSeparators(file);
    // It counts down, so an exit at the end of the session is never held up for good, and it
    // stays above the windows kept on top (the chat window) that outlive the main window.
    CustomMsgBox(nullptr,
                 QStringLiteral("Bazvin could not save your data. These files do not hold the "
                                "changes of this session:\r\n\r\n") +
                     shown.join(QStringLiteral("\r\n")),
                 QStringLiteral("OK"), QString(), QString(), kTitle, kExitMessageSeconds, QString(),
                 QString(), 0, true);
}

void Reset()
{
    CloseStayingNotice();
    state() = State();
}

} // namespace DataFileReports
