// The listener and the uploads: one upload object listens on the user's port; when a peer
// connects it becomes the upload of that connection, gets a record and a row, and a new
// listener takes its place. Each upload is refreshed every second until it ends.

#include "foundation/CustomMsgBox.h"
#include "foundation/Reg.h"
#include "foundation/ShowStatus.h"
#include "peer/protocol/TransferEndStatus.h"
#include "platform/Questions.h"
#include "platform/Wait.h"
#include "server/ServerGlobals.h"
#include "transfers/TransferManager.h"

#include <QApplication>
#include <QDBusVariant>
#include <QMessageBox>
#include <QWidget>

namespace {

QString userAndListing(const ComponentSnapshot& s)
{
    return s.UserName + QStringLiteral(" Listing: ") + s.listing;
}

} // namespace

// The pointer is only lent: the collection keeps ownership, and it dangles once dropUploadObject
// has run for the key. An unknown key gives nullptr.
BazvinUploadProxy* TransferManager::UploadObject(const QString& key) const
{
    const auto found = uploadObjects_.find(key.trimmed());
    return found == uploadObjects_.end() ? nullptr : found->second.get();
}

QString TransferManager::ListenPortText() const
{
    return serverGlobals().ListenPortText;
}

// Takes the object out of the collection before unloading it, so UploadObject can no longer hand
// it out while the unload call is waited for. The chat key is cleared along with it when this
// connection carried the chat. An unknown key changes nothing, and the record itself is left to
// the caller.
void TransferManager::dropUploadObject(const QString& key)
{
    const auto found = uploadObjects_.find(key.trimmed());
    if (found == uploadObjects_.end())
        return;
    std::unique_ptr<BazvinUploadProxy> object = std::move(found->second);
    uploadObjects_.erase(found);
    if (oUChatKey_ == key.trimmed())
        oUChatKey_.clear();
    object->UnloadMe().waitForFinished();
    ReleaseObject(object);
}

// Uploads already being served live in `uploadObjects_` and are not touched; only the listener,
// the idle chat object and the chat key go.
void TransferManager::ReleaseListener()
{
    ReleaseObject(oUChatIdle_);
    oUChatKey_.clear();
    ReleaseObject(oListener1_);
}

void TransferManager::watchListener()
{
    BazvinUploadProxy* listener = oListener1_.get();
    // The captured pointer is compared with the current listener because a connected object moves
    // on to `uploadObjects_` and is replaced. Its later signals then no longer match and are
    // ignored here.
    connect(listener, &BazvinUploadProxy::Accepted, this, [this, listener] {
        if (listener == oListener1_.get())
            oListener1_Accepted();
    });
    connect(listener, &BazvinUploadProxy::Connected, this, [this, listener] {
        if (listener == oListener1_.get())
            oListener1_Connected();
    });
}

// Makes and configures the listener but does not start it; Listen or a deferred Listen1 must
// follow. The signals are connected here, before listening begins, so no early connection is
// missed.
void TransferManager::CreateListener()
{
    ReleaseObject(oListener1_);
    oListener1_ = factory_.NewUpload();
    Wait::pumpOnce();
    bool ok = oListener1_ != nullptr;
    if (ok) {
        watchListener();
        oListener1_->setListeningPort(Reg::GetListenPort());
        oListener1_->setBufferSize(256);
        oListener1_->setThreadID(NewKey());
        // An object that was made but reports an error after its settings were written counts as a
        // failure too. It stays in `oListener1_` all the same.
        ok = oListener1_->lastError().type() == QDBusError::NoError;
    }
    if (!ok) {
        // Without an object there is no error to read, so the default one is used, with number 0
        // and an empty name.
        const QDBusError error = oListener1_ ? oListener1_->lastError() : QDBusError();
        const QString text = QStringLiteral("Error Initializing Upload Component") +
                             QString::number(int(error.type())) + QLatin1Char(' ') + error.name() +
                             QLatin1Char(' ') + QStringLiteral("You must restart Bazvin.");
        // A notice that blocks nothing: going online goes on without its listener.
        if (Questions::scriptedAnswer(
                {QStringLiteral("MsgBox"), text, QString(), {QStringLiteral("OK")}}))
            return;
        // The box is not modal, so it outlives this method and has to be on the heap; it deletes
        // itself when closed.
        auto* box = new QMessageBox(QMessageBox::NoIcon, QApplication::applicationName(), text,
                                    QMessageBox::Ok, hooks_.FrameWindow());
        box->setTextFormat(Qt::PlainText);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setModal(false);
        box->show();
    }
}

void TransferManager::Listen()
{
    // Cleared before anything can fail, so a failed attempt is not left pending by this call.
    relistenRequest_ = 0;
    if (!oListener1_)
        return;
    QDBusPendingReply<QDBusVariant> reply = oListener1_->Listen();
    reply.waitForFinished();
    if (reply.isError())
        return;
    const QVariant port = reply.value().variant();
    // The port shown is replaced only when the reply really holds a 16-bit port number; otherwise
    // the former text stays.
    if (port.metaType().id() == QMetaType::UShort)
        serverGlobals().ListenPortText = QString::number(port.value<quint16>());
    oListener1_->setChatInProgress(hooks_.ChatSessionActive());
}

// Only notes the request; ListenPending reports it until Listen clears it.
void TransferManager::Listen1()
{
    relistenRequest_ = 1;
}

void TransferManager::oListener1_Accepted()
{
    if (oListener1_)
        oListener1_->ForceAccept().waitForFinished();
}

// Turns the listener into the upload of the new connection. The order matters: the object gets its
// key, its place in the collection and its record before Upload serves the peer, and a new
// listener is made at the end whether or not that call succeeded.
void TransferManager::oListener1_Connected()
{
    if (!oListener1_)
        return;
    if (refreshingUploads_) {
        // A refresh is working on the upload table: run again after it.
        uploadRetryPending_ = true;
        return;
    }
    // Only the first connection during a test is marked, because the state moves from 1 to 2 here.
    // This comes after the refresh check above, so a postponed connection does not use up the
    // mark.
    const bool testConnection = PortTestState == 1;
    if (testConnection)
        PortTestState = 2;
    QString key = NewKey();
    while (uploadObjects_.count(key) != 0)
        key = NewKey();
    BazvinUploadProxy* upload = oListener1_.get();
    if (hooks_.ChatIdle()) {
        ReleaseObject(oUChatIdle_);
        oUChatKey_ = key;
        hooks_.IncomingChatObject(upload, key);
    }
    // This leaves `oListener1_` empty, so from here on the object is reached through `upload`.
    uploadObjects_[key] = std::move(oListener1_);

    TransferRecord record;
    record.Direction = kUploadDirection;
    record.Row = AddConnectingRow(*uploadsGrid_);
    record.Deadline = 0;
    record.Key = key;
    record.TestConnection = testConnection;
    const int index = uploads_.Append(record);
    upload->setLocalPath(sharedRoot_);
    // The new record is already in the table and counts as active, which the limit check allows
    // for. The peer is queued only when no idle upload could be dropped in its favour.
    if (LocallyQueued() && !MakeRoomForUpload())
        upload->Queue().waitForFinished();
    if (!factory_.CallMade(*upload, upload->Upload()) && uploads_.Has(index)) {
        // A peer that left before it was served ends as the monitor would end it; any other
        // failure ends the upload. Either way the next peer still finds a listener.
        const ComponentSnapshot s = TakeSnapshot(*upload);
        if (s.valid && s.ReadyToClose != 0 && uploads_.Has(index)) {
            endUpload(index, s);
        } else if (uploads_.Has(index)) {
            uploads_.At(index).Finished = true;
            uploads_.At(index).Key.clear();
            uploadsGrid_->SetTextMatrix(uploads_.At(index).Row, ColProgress,
                                        QStringLiteral("Cancelled."));
            dropUploadObject(key);
        }
    }
    CreateListener();
    // Listening is deferred to a timer tick, so the timer must be running for the new listener to
    // start.
    Listen1();
    timer_->start();
}

// Tries to end one upload that has sent nothing yet, so that the new connection can be served.
// True means one was dropped.
bool TransferManager::MakeRoomForUpload()
{
    // Dropping an upload is considered only when uploads alone reach the limit. With a limit of 3
    // and two active uploads this returns false, even if downloads use up the rest.
    if (CountActiveUploads() < Reg::GetMaxTransfers())
        return false;
    // The new connection's own record is the last one.
    for (int i = 0; i + 1 < uploads_.Count(); ++i) {
        TransferRecord& record = uploads_.At(i);
        // An ordinary upload keeps Deadline 0, so the self-test connection, which has kNoDeadline,
        // is passed over.
        if (record.Finished || record.Queued || record.Deadline != 0 || record.Key.isEmpty())
            continue;
        BazvinUploadProxy* object = UploadObject(record.Key);
        const ComponentSnapshot s = object ? TakeSnapshot(*object) : ComponentSnapshot();
        // The first candidate decides: if it has made progress or cannot be read, the search stops
        // and later uploads are not tried.
        if (!s.valid || s.FolderProgressBytes != 0 || !uploads_.Has(i))
            return false;
        TransferRecord& dropped = uploads_.At(i);
        dropped.Finished = true;
        object->Disconnect().waitForFinished();
        dropUploadObject(dropped.Key);
        return true;
    }
    return false;
}

// One refresh of one upload: takes a snapshot, then either updates the row or ends the transfer.
// It does nothing while the tray menu is shown or when the key has no object.
void TransferManager::UploadTraffic(const QString& key, int index)
{
    if (hooks_.TrayMenuShown() || !uploads_.Has(index))
        return;
    const int selected = uploadsGrid_->SelectionEndRow();
    BazvinUploadProxy* object = UploadObject(key);
    if (!object)
        return;
    // While the snapshot is taken, oListener1_Connected must not append to the table; the flag
    // makes it postpone itself.
    refreshingUploads_ = true;
    ComponentSnapshot s = TakeSnapshot(*object);
    refreshingUploads_ = false;
    // The table may have changed during the snapshot, so the index must still name the same
    // transfer before anything is written.
    if (!uploads_.Has(index) || uploads_.At(index).Key.trimmed() != key)
        return;
    if (!s.valid) {
        // The upload program has gone (it crashed or was killed): the upload ends as
        // cancelled instead of counting as active for ever.
        if (factory_.ProgramOfObjectRunning(*object))
            return;
        s.valid = true;
        s.ReadyToClose = EndStatusAborted;
        // A hidden record has no row for endUpload to write to, so it is removed directly.
        if (uploads_.At(index).Row < 1) {
            uploads_.Remove(index);
            dropUploadObject(key);
            return;
        }
        endUpload(index, s);
        uploadsGrid_->SelectRow(selected);
        return;
    }

    TransferRecord& record = uploads_.At(index);
    if (s.ListenTest && record.Row > 0) {
        // The own machine's probe: its row goes, the record stays hidden while it runs.
        record.Deadline = kNoDeadline;
        removeGridRow(*uploadsGrid_, uploads_, record.Row);
        uploads_.At(index).Row = -1;
    }
    if (uploads_.At(index).Row < 1) {
        // Once the hidden connection has ended it is dropped, so that it neither keeps the
        // upload program running nor counts as an active upload.
        if (s.ReadyToClose != 0) {
            if (uploads_.At(index).TestConnection)
                PortTestRunning = false;
            uploads_.Remove(index);
            dropUploadObject(key);
        }
        return;
    }

    const int row = record.Row;
    uploadsGrid_->SetTextMatrix(row, ColUser, s.UserName);
    uploadsGrid_->SetTextMatrix(row, ColTitle, s.listing);
    fillFileCells(*uploadsGrid_, row, s);
    refreshDetails(record, *uploadsGrid_, s);
    if (s.ReadyToClose == 0) {
        if (s.FileProgressBytes != record.LastProgress) {
            record.LastProgress = s.FileProgressBytes;
            // 0 is the normal value for an upload and the one MakeRoomForUpload looks for.
            record.Deadline = 0;
        }
        uploadsGrid_->SetCellPicture(row, ColProgress,
                                     DrawProgress(s.FolderProgressBytes, s.FolderLengthBytes,
                                                  s.FileProgressBytes, s.FileLengthBytes,
                                                  uploadsGrid_->ColumnWidth(ColProgress)));
    } else {
        // This may remove the record, so neither `record` nor `index` may be used afterwards.
        endUpload(index, s);
    }
    uploadsGrid_->SelectRow(selected);
}

// Writes the final state into the row, then drops the object. Aborted and completed uploads keep a
// finished record, while remotely closed and busy ones lose theirs. The record needs a valid row.
void TransferManager::endUpload(int index, const ComponentSnapshot& s)
{
    TransferRecord& record = uploads_.At(index);
    // Copied because the record's Key is cleared below and the record may be gone by the time the
    // object is dropped.
    const QString key = record.Key;
    const int row = record.Row;
    uploadsGrid_->SetCellPicture(row, ColProgress, QImage());
    fillFileCells(*uploadsGrid_, row, s);
    // A connection that ends before any refresh still reads "Connecting...": it shows the
    // user it introduced, none at all for one that never did (the reachability test's).
    if (uploadsGrid_->TextMatrix(row, ColUser) == kConnectingText)
        uploadsGrid_->SetTextMatrix(row, ColUser, s.UserName);
    record.Key.clear();

    switch (s.ReadyToClose) {
    case EndStatusPeerClosed:
        // The flag covers a single connection: the first upload closed by its peer blanks its row
        // and resets it, and the next is reported as usual.
        if (PortTestRunning) {
            for (int col = ColProgress; col <= ColStarted; ++col)
                uploadsGrid_->SetTextMatrix(row, col, QString());
            PortTestRunning = false;
        } else {
            uploadsGrid_->SetTextMatrix(row, ColProgress, QStringLiteral("Remotely Cancelled."));
            ShowStatus(QStringLiteral("Upload Remotely Cancelled. User: ") + userAndListing(s));
        }
        uploads_.Remove(index);
        break;
    case EndStatusAborted:
        uploadsGrid_->SetTextMatrix(row, ColProgress, QStringLiteral("Cancelled."));
        ShowStatus(QStringLiteral("Upload Cancelled. User: ") + userAndListing(s));
        record.Finished = true;
        break;
    case EndStatusBusy:
        uploadsGrid_->SetTextMatrix(row, ColProgress, QStringLiteral("Queued."));
        // The row goes while the record is still in the table; the record is removed separately
        // afterwards.
        removeGridRow(*uploadsGrid_, uploads_, row);
        ShowStatus(QStringLiteral("Upload Queued."));
        uploads_.Remove(index);
        break;
    default:
        // A peer that never gave its name (a test connection) did not fetch anything.
        if (uploadsGrid_->TextMatrix(row, ColStarted).isEmpty() ||
            !uploadsGrid_->TextMatrix(row, ColUser).isEmpty()) {
            uploadsGrid_->SetTextMatrix(row, ColProgress, QStringLiteral("Completed."));
            ShowStatus(QStringLiteral("Upload completed. User: ") + userAndListing(s));
        }
        record.Finished = true;
        break;
    }
    dropUploadObject(key);
}

// An index of -1 is replaced by the current row's record, or stays -1 when there is none, which
// the check below rejects. Cancelling a finished upload does nothing.
void TransferManager::CancelUpload(int& index)
{
    if (index == -1)
        index = UploadRecordOfRow(uploadsGrid_->CurrentRow());
    if (!uploads_.Has(index) || uploads_.At(index).Finished)
        return;
    const QString key = uploads_.At(index).Key;
    if (BazvinUploadProxy* object = UploadObject(key))
        object->Disconnect().waitForFinished();
    // Checked again after the wait for the disconnect, before the record is written to.
    if (!uploads_.Has(index))
        return;
    uploads_.At(index).Finished = true;
    dropUploadObject(key);
}

// Returns true when the program is still running, so true means the wait failed. It makes up to
// five waits of 1000 ms, about five seconds in all, and returns false as soon as the program has
// gone.
bool TransferManager::WaitUploadComponentGone()
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (!factory_.UploadProgramRunning())
            return false;
        Wait::pumpUntil([this] { return !factory_.UploadProgramRunning(); }, QDeadlineTimer(1000));
    }
    return factory_.UploadProgramRunning();
}

// Releases the old objects first, since the wait is for the upload program to end, then builds a
// new listener and starts it at once instead of through Listen1. The listener is created whatever
// the user answers.
void TransferManager::RestartListener()
{
    ReleaseListener();
    Wait::pumpOnce();
    if (WaitUploadComponentGone()) {
        QWidget* frame = hooks_.FrameWindow();
        const qint16 answer =
            CustomMsgBox(frame,
                         QStringLiteral("Bazvin's upload component is not responding.\r\n\r\n"
                                        "Please restart Bazvin."),
                         QStringLiteral("Restart"), QStringLiteral("Later"), QString(),
                         frame ? frame->windowTitle() : QStringLiteral("Bazvin"), 10);
        if (answer == 1)
            hooks_.ExitProgram(true);
    }
    CreateListener();
    // A program that could not make the listener is not asked again at once.
    if (oListener1_)
        oUChatIdle_ = factory_.NewUpload();
    Wait::pumpOnce();
    Listen();
    Wait::pumpOnce();
}

// Takes away only the row; the record stays, and UploadTraffic removes a record without a row once
// its connection has ended. A test connection already hidden is skipped.
void TransferManager::TestConnectionGone()
{
    for (int i = 0; i < uploads_.Count(); ++i) {
        TransferRecord& record = uploads_.At(i);
        if (record.TestConnection && record.Row > 0) {
            removeGridRow(*uploadsGrid_, uploads_, record.Row);
            return;
        }
    }
}
