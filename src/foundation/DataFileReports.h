#pragma once

// Reports on the user's data files (own listings, saved ads, saved searches, custom
// categories, the settings, the reference files), where the user sees them and in the log:
// damage found while reading a file, and saves that failed.
//
// The start-up writes status texts of its own after it has read the files, which would
// replace a damage report at once: while it runs, damage reports wait and are shown after it.
//
// A failed save leaves the file unsaved until a later save of it succeeds; its owner keeps
// the data in memory meanwhile and hands over how to save it again. The first failure of
// each file in a session is shown in a message that stays until the user has read it
// (StayingNotice), every failure in the status bar. At exit, each file still unsaved is saved
// once more through its owner, and those that still fail are named in a message box.

#include "platform/AtomicFile.h"

#include <functional>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace DataFileReports {

// A data file was read with damage: `text` says what was left out and where the file was
// kept. Logged, and shown in the status bar (later, while held).
void ReportDamage(const QString& text);

// From HoldDamageReports to ShowHeldDamageReports damage reports wait; then they are shown
// together, in the order they came. Nothing is shown when none came.
void HoldDamageReports();
void ShowHeldDamageReports();

// How the owner of a file saves it again from what it holds in memory; true when saved.
using SaveAgain = std::function<bool()>;

// Saves the user's data file `path` as these lines (DataLineCodec::writeFile) and reports the
// outcome as SaveOutcome does. False when the file could not be written.
bool SaveLines(const QString& path, const QList<QByteArray>& lines, SaveAgain saveAgain);

// The writer SaveLines uses; tests put one in its place that refuses what the system would
// refuse a user without root's rights (a read-only folder). Empty: the usual writer.
using Writer = std::function<bool(const QString& path, const QList<QByteArray>& lines,
                                  AtomicFile::Failure* failure)>;
void SetWriterForTests(Writer writer);

// The outcome of saving the user's data into `path` (`reason` says why it failed). A failure
// is logged and shown, and `saveAgain` kept for the exit; the file is then unsaved until a
// save of it succeeds. Gives `saved`.
bool SaveOutcome(const QString& path, bool saved, const QString& reason, SaveAgain saveAgain);

// Whether the last save of `path` failed.
bool IsUnsaved(const QString& path);

// The files whose last save failed, in the order they failed.
QStringList UnsavedFiles();

// The exit begins: from here on a failed save is named at the end, in the exit's box, not
// in a message of its own; a message still open is closed.
void BeginExit();

// The end of the exit's saves: each file still unsaved whose save did not already run since
// BeginExit is saved once more through its owner; those still unsaved are named in a message
// box that closes itself after a minute. Nothing is shown when every save went through.
void SaveAgainAndTellUnsavedAtExit();

// Back to nothing held, nothing unsaved, nothing shown yet in this session (tests).
void Reset();

} // namespace DataFileReports
