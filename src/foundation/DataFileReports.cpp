#include "foundation/DataFileReports.h"

#include "foundation/CustomMsgBox.h"
#include "foundation/DataLineCodec.h"
#include "foundation/ShowStatus.h"

#include <QDir>
#include <QLoggingCategory>

namespace DataFileReports {

namespace {

Q_LOGGING_CATEGORY(lcUserData, "bazvin.userdata")

constexpr qint16 kExitMessageSeconds = 60;

struct State
{
    bool holding = false;
    QStringList held;
    QStringList unsaved;
    Writer writer;
};

State& state()
{
    static State s;
    return s;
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

bool SaveLines(const QString& path, const QList<QByteArray>& lines)
{
    AtomicFile::Failure failure;
    const Writer& writer = state().writer;
    const bool saved =
        writer ? writer(path, lines, &failure) : DataLineCodec::writeFile(path, lines, &failure);
    return SaveOutcome(path, saved, failure.text);
}

void SetWriterForTests(Writer writer)
{
    state().writer = std::move(writer);
}

bool SaveOutcome(const QString& path, bool saved, const QString& reason)
{
    State& s = state();
    s.unsaved.removeAll(path);
    if (saved)
        return true;
    s.unsaved.append(path);
    QString text = QStringLiteral("Unable to save ") + QDir::toNativeSeparators(path);
    if (!reason.isEmpty())
        text += QStringLiteral(": ") + reason;
    text += QStringLiteral(". Your changes are kept until the next save.");
    qCWarning(lcUserData, "%s", qPrintable(text));
    ShowStatus(text);
    return false;
}

bool IsUnsaved(const QString& path)
{
    return state().unsaved.contains(path);
}

QStringList UnsavedFiles()
{
    return state().unsaved;
}

void TellUnsavedFilesAtExit()
{
    const QStringList files = state().unsaved;
    if (files.isEmpty())
        return;
    QStringList shown;
    for (const QString& file : files)
        shown << QDir::toNativeSeparators(file);
    // It counts down, so an exit at the end of the session is never held up for good.
    CustomMsgBox(nullptr,
                 QStringLiteral("Bazvin could not save your data. These files do not hold the "
                                "changes of this session:\r\n\r\n") +
                     shown.join(QStringLiteral("\r\n")),
                 QStringLiteral("OK"), QString(), QString(), QStringLiteral("Bazvin"),
                 kExitMessageSeconds);
}

void Reset()
{
    state() = State();
}

} // namespace DataFileReports
