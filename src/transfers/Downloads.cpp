// Downloads: starting or queueing the download of one listing, its refresh every second,
// its end in each end status, and the user's cancel.

#include "foundation/FileHelpers.h"
#include "foundation/GuardedPath.h"
#include "foundation/Literals.h"
#include "foundation/Reg.h"
#include "foundation/ShowStatus.h"
#include "foundation/TextUtils.h"
#include "peer/protocol/TransferEndStatus.h"
#include "server/ServerGlobals.h"
#include "transfers/SellerAddress.h"
#include "transfers/TransferManager.h"

#include <QFileInfo>
#include <QPalette>

namespace {

// What the viewing target of a download names: the ad's page in its listing folder.
QString viewPage()
{
    return TextUtils::PlainText(Literals::DownloadViewPage);
}

QString userAndListing(const TransferRecord& record)
{
    return record.User + QStringLiteral(" Listing: ") + record.Title;
}

} // namespace

// Gives no value when the guarded path refuses the names. Callers must test this before touching
// the disk, since DownloadListing deletes the folder it gets from here.
std::optional<QString> TransferManager::ListingFolder(const QString& seller, const QString& title)
{
    return GuardedPath::buildFromNames(GuardedPath::Root::Download,
                                       {seller.trimmed(), title.trimmed()});
}

// The collection keeps ownership: the pointer is valid only until dropDownloadObject runs for the
// same key. An unknown key gives nullptr.
BazvinDownloadProxy* TransferManager::DownloadObject(const QString& key) const
{
    const auto found = downloadObjects_.find(key.trimmed());
    return found == downloadObjects_.end() ? nullptr : found->second.get();
}

void TransferManager::dropDownloadObject(const QString& key)
{
    const auto found = downloadObjects_.find(key.trimmed());
    if (found == downloadObjects_.end())
        return;
    // The object leaves the collection before the release call waits for its answer, so no lookup
    // by this key can find an object that is being let go.
    std::unique_ptr<BazvinDownloadProxy> object = std::move(found->second);
    downloadObjects_.erase(found);
    ReleaseObject(object);
}

void TransferManager::RestartQueuedDownload(int index)
{
    // The empty contact and row are not used: with an index other than -1, DownloadListing takes
    // the names, address and port from the record.
    DownloadListing(ResultContact(), false, ResultRow(), index);
}

void TransferManager::failDownloadStart(int index, bool isNew)
{
    // A start that failed never stays counted as active: a new record without its row
    // goes, any other ends as cancelled.
    if (!downloads_.Has(index))
        return;
    TransferRecord& record = downloads_.At(index);
    dropDownloadObject(record.Key);
    record.Key.clear();
    // A new download gets its grid row only after its component object was made. If making the
    // object failed, there is no row to mark and the record is removed; later failures have a row
    // and end as "Cancelled."
    if (isNew && record.Row < 1) {
        downloads_.Remove(index);
        return;
    }
    record.Queued = false;
    record.Finished = true;
    downloadsGrid_->SetTextMatrix(record.Row, ColProgress, QStringLiteral("Cancelled."));
}

// Needs a record that already has its grid row, because the cells are written without a check.
// `what` begins the status text: "Download" gives "Download not started: invalid seller address.
// User: Ann Listing: Bike".
void TransferManager::EndWithUnusableAddress(int index, const QString& what)
{
    if (!downloads_.Has(index))
        return;
    TransferRecord& record = downloads_.At(index);
    dropDownloadObject(record.Key);
    record.Key.clear();
    record.Queued = false;
    record.Finished = true;
    downloadsGrid_->SetTextMatrix(record.Row, ColUser, record.User);
    downloadsGrid_->SetTextMatrix(record.Row, ColTitle, record.Title);
    downloadsGrid_->SetTextMatrix(record.Row, ColProgress, QStringLiteral("Invalid Address."));
    ShowStatus(what + QStringLiteral(" not started: invalid seller address. User: ") +
               userAndListing(record));
}

// Index -1 starts a new download; any other index restarts that record. The start ends in one of
// four ways: refused without a trace, ended with an invalid address, queued locally, or handed to
// a component object that DownloadTraffic then follows.
void TransferManager::DownloadListing(const ResultContact& contact, bool view, const ResultRow& row,
                                      int index)
{
    const bool isNew = index == -1;
    if (isNew) {
        // Names that could reach outside the download folder are refused before anything
        // is made, deleted or shown.
        if (!ListingFolder(contact.UserName, contact.Title))
            return;
        TransferRecord record;
        record.Direction = kDownloadDirection;
        record.ViewAfterDownload = view;
        index = downloads_.Append(record);
    } else if (!downloads_.Has(index)) {
        return;
    }
    timer_->start();

    // Copies all that a later restart needs from the contact into the record. It adds a grid row
    // each time, so it may run only once per new download; the branches below each call it at
    // their own point.
    auto fillNew = [&](TransferRecord& record) {
        record.Row = AddConnectingRow(*downloadsGrid_);
        record.User = contact.UserName;
        record.Title = contact.Title;
        record.Listing = row;
        record.Direction = kDownloadDirection;
        record.PeerAddress = contact.RemoteIP;
        record.PeerPort = contact.RemotePort;
    };

    // Filling comes first because EndWithUnusableAddress writes into the record's row.
    if (isNew && !IsUsableSellerAddress(contact.RemoteIP, contact.RemotePort)) {
        fillNew(downloads_.At(index));
        EndWithUnusableAddress(index, QStringLiteral("Download"));
        return;
    }

    // A record queued here gets no component object and no key. A restart that still finds no room
    // comes through this branch again and keeps its row.
    if (LocallyQueued()) {
        TransferRecord& record = downloads_.At(index);
        if (isNew)
            fillNew(record);
        record.Queued = true;
        record.Deadline = 0;
        record.DueMs = kDueAtOnce;
        downloadsGrid_->SetTextMatrix(record.Row, ColUser, record.User);
        downloadsGrid_->SetTextMatrix(record.Row, ColTitle, record.Title);
        downloadsGrid_->SetTextMatrix(record.Row, ColProgress, QStringLiteral("Locally Queued"));
        return;
    }

    // No folder means that no component object is made, and both failures take the same way out.
    const std::optional<QString> folder =
        ListingFolder(isNew ? contact.UserName : downloads_.At(index).User,
                      isNew ? contact.Title : downloads_.At(index).Title);
    std::unique_ptr<BazvinDownloadProxy> object = folder ? factory_.NewDownload() : nullptr;
    if (!object) {
        failDownloadStart(index, isNew);
        return;
    }
    // Storing under a key already in use would destroy the object of another transfer, so keys are
    // drawn until one is free.
    QString key = NewKey();
    while (downloadObjects_.count(key) != 0)
        key = NewKey();
    BazvinDownloadProxy* download = object.get();
    downloadObjects_[key] = std::move(object);
    // The object's calls may let events run: fetch the record again after each.
    downloads_.At(index).Key = key;
    if (isNew)
        fillNew(downloads_.At(index));
    TransferRecord& record = downloads_.At(index);
    // The deadline limits the time without progress, not the whole download: DownloadTraffic sets
    // it again when the byte count changes. Setting LastProgress to 0 makes the first bytes
    // received count as a change.
    setDeadline(record, 60);
    record.Finished = false;
    record.LastProgress = 0;
    record.LastFile.clear();

    // Removes what an earlier download of this listing left. It waits until the component object
    // exists, so a start that fails for want of one leaves the earlier copy in place.
    FileHelpers::DeleteFolderTree(*folder);
    ShowStatus(QStringLiteral("Downloading - User: ") + userAndListing(record));
    // Everything before the last slash is the seller's folder: ".../Ann/Bike" gives ".../Ann". The
    // folders are then made from the outermost inwards.
    const QString seller = folder->left(folder->lastIndexOf(QLatin1Char('/')));
    FileHelpers::MakeFolder(GuardedPath::rootPath(GuardedPath::Root::Download));
    FileHelpers::MakeFolder(seller);
    FileHelpers::MakeFolder(*folder);
    if (!QFileInfo(*folder).isDir()) {
        // Nothing could be received: the row ends now instead of waiting for its time-out.
        ShowStatus(QStringLiteral("Download cancelled: its folder could not be made. User: ") +
                   userAndListing(record));
        failDownloadStart(index, isNew);
        return;
    }

    const bool viewAfter = isNew && view;
    // The settings must all be in place before the Download call further down, which starts the
    // work with them.
    download->setFileExclusions(Reg::GetFileExclusions());
    download->setMegaByteMax(Reg::GetMaxDownloadMB());
    download->setRemoteIP(record.PeerAddress.trimmed());
    // Text that is not a number, or one above 65535, becomes port 0: "70000" gives 0.
    download->setRemoteport(quint16(record.PeerPort.trimmed().toUShort()));
    download->setLocalport(0);
    if (viewAfter)
        download->setViewAfterDownload(*folder + viewPage());
    // The path on the peer's side ends in a backslash, the local one in a slash.
    download->setRemoteFolder(record.Title.trimmed() + QLatin1Char('\\'));
    download->setLocalPath(*folder + QLatin1Char('/'));
    download->setBufferSize(256);
    download->setUserName(serverGlobals().OwnUserName);
    // A call that merely timed out while the component program is still running counts as made, so
    // the record stays and DownloadTraffic follows it. Any other error drops the object and ends
    // the row.
    if (!factory_.CallMade(*download, download->Download())) {
        failDownloadStart(index, isNew);
        return;
    }
    hooks_.ShowTransferIcon(true);
}

// One refresh of one download: reads the component's state in a single call, updates the row, and
// either watches the deadline or ends the transfer. While the tray menu is open the refresh is
// skipped.
void TransferManager::DownloadTraffic(const QString& key, int index)
{
    if (hooks_.TrayMenuShown() || !downloads_.Has(index))
        return;
    // Remembered here and put back at the end, so the refresh does not disturb the user's
    // selection.
    const int selected = downloadsGrid_->SelectionEndRow();
    BazvinDownloadProxy* object = DownloadObject(key);
    if (!object)
        return;
    ComponentSnapshot s = TakeSnapshot(*object);
    // The record is looked up again because it may have been removed while the snapshot call was
    // waiting.
    if (!downloads_.Has(index))
        return;
    if (!s.valid) {
        // A component that no longer answers cannot end the transfer itself: once its time
        // is up, or once its program has gone, the transfer ends as timed out, so that it
        // stops counting as active.
        if (!deadlinePassed(downloads_.At(index)) && factory_.ProgramOfObjectRunning(*object))
            return;
        // A stand-alone snapshot with the timed-out status is enough for endDownload, which then
        // cleans up as for an end the component reported itself.
        s.valid = true;
        s.ReadyToClose = EndStatusTimedOut;
        endDownload(index, s);
        downloadsGrid_->SelectRow(selected);
        return;
    }
    TransferRecord& record = downloads_.At(index);
    const int row = record.Row;
    downloadsGrid_->SetTextMatrix(row, ColUser, record.User);
    downloadsGrid_->SetTextMatrix(row, ColTitle, record.Title);
    if (record.IsChat) {
        downloadsGrid_->SetTextMatrix(row, ColFile, QStringLiteral("Chat"));
        downloadsGrid_->SetTextMatrix(row, ColBytes, QStringLiteral(" "));
    } else {
        fillFileCells(*downloadsGrid_, row, s);
    }
    refreshDetails(record, *downloadsGrid_, s);

    // 0 means the transfer is still running; any other value is its end status.
    if (s.ReadyToClose == 0) {
        // Tests for a different count, not a larger one, since the count can drop when the next
        // file begins.
        if (s.FileProgressBytes != record.LastProgress) {
            record.LastProgress = s.FileProgressBytes;
            setDeadline(record, 60);
        }
        if (record.Deadline != kNoDeadline && deadlinePassed(record)) {
            // Only asks the component to stop. The record stays active until a later refresh reads
            // an end status, or gets no answer, and calls endDownload.
            object->Disconnect(EndStatusTimedOut).waitForFinished();
            if (record.IsChat)
                hooks_.ChatRequestTimedOut(key);
        }
        const int width = downloadsGrid_->ColumnWidth(ColProgress);
        downloadsGrid_->SetCellPicture(row, ColProgress,
                                       DrawProgress(s.FolderProgressBytes, s.FolderLengthBytes,
                                                    s.FileProgressBytes, s.FileLengthBytes, width));
        ProgressColours colours;
        colours.back = QPalette().color(QPalette::Window);
        colours.first = QColor(0, 0, 255);
        colours.second = QColor(255, 255, 255);
        // There is one status picture for all downloads, so the one refreshed last is shown. It
        // uses the same byte counts as the cell, at a fixed width.
        statusProgress_ =
            DrawProgressText(s.FolderProgressBytes, s.FolderLengthBytes, s.FileProgressBytes,
                             s.FileLengthBytes, 197, colours, record.Title);
    } else {
        endDownload(index, s);
    }
    downloadsGrid_->SelectRow(selected);
}

// Writes the final text for an end status, then lets the component object go. The index must be
// valid: it is not checked here.
void TransferManager::endDownload(int index, const ComponentSnapshot& s)
{
    TransferRecord& record = downloads_.At(index);
    // Key and chat flag are copied because the record's key is cleared below, while the object and
    // the chat hook still need them. With the key cleared, CancelDownload no longer tries to
    // disconnect this transfer.
    const QString key = record.Key;
    const bool isChat = record.IsChat;
    downloadsGrid_->SetCellPicture(record.Row, ColProgress, QImage());
    statusProgress_ = QImage();
    record.Key.clear();

    QString cell;
    QString status;
    switch (s.ReadyToClose) {
    case EndStatusPeerClosed:
        cell = QStringLiteral("Remotely Cancelled.");
        status = QStringLiteral("Download remotely cancelled. User: ");
        break;
    case EndStatusAborted:
        cell = QStringLiteral("Cancelled.");
        status = QStringLiteral("Download cancelled. User: ");
        break;
    case EndStatusTimedOut:
        cell = QStringLiteral("User Unavailable.");
        status = QStringLiteral("Download Timed Out. User: ");
        break;
    // The record is marked queued as well as finished. CancelDownload tests Queued first, so the
    // user can still cancel it while it waits.
    case EndStatusBusy:
        cell = QStringLiteral("Remotely Queued.");
        status = QStringLiteral("Download Remotely Queued. User: ");
        record.Queued = true;
        break;
    // Every status not named above counts as completed, so a new end status needs its own case.
    default:
        cell = QStringLiteral("Completed.");
        status = QStringLiteral("Download completed. User: ");
        if (!TextUtils::IsBlank(s.ViewAfterDownload))
            hooks_.ViewDownloadedAd(record.Title, record.User);
        break;
    }
    const ResultRow listing = record.Listing;
    const bool completed = cell == QStringLiteral("Completed.");
    downloadsGrid_->SetTextMatrix(record.Row, ColProgress, cell);
    ShowStatus(status + userAndListing(record));
    record.Finished = true;
    // Chats and records without a listing title are not entered among the downloaded ads.
    if (completed && !record.IsChat && !TextUtils::IsBlank(listing.Title))
        hooks_.AppendDownloaded(listing);
    dropDownloadObject(key);
    hooks_.ShowTransferIcon(false);
    // Runs last, when the object is already gone: the key tells the chat side which request ended
    // but finds nothing in the collection.
    if (isChat)
        hooks_.ChatRequestEnded(key);
}

// With -1 the record of the grid's current row is taken and written back to `index`, so the caller
// learns which one was meant.
void TransferManager::CancelDownload(int& index)
{
    if (index == -1)
        index = DownloadRecordOfRow(downloadsGrid_->CurrentRow());
    if (!downloads_.Has(index))
        return;
    TransferRecord& record = downloads_.At(index);
    // A queued download has no running component object to tell, so it ends right here.
    if (record.Queued) {
        downloadsGrid_->SetTextMatrix(record.Row, ColProgress, QStringLiteral("Cancelled."));
        record.Queued = false;
        record.Finished = true;
        return;
    }
    // Without a key the transfer has not started or has already ended, and there is nothing to
    // stop.
    if (record.Key.isEmpty() || record.Finished)
        return;
    if (record.IsChat && record.Deadline == kNoDeadline) {
        // An accepted chat is ended as a chat, so the peer is told.
        hooks_.EndChat(record.Key);
        return;
    }
    // The row is not changed here: its final text comes from endDownload, once a refresh sees that
    // the component has stopped.
    if (BazvinDownloadProxy* object = DownloadObject(record.Key))
        object->Disconnect(0).waitForFinished();
}
