/*
 * Keeps the records of downloads and uploads in step with their grid rows and with the component
 * objects behind them. A timer tick calls MonitorTransfers, which refreshes the unfinished
 * transfers, restarts queued downloads that are due and repeats pending listener work. Records
 * know their row by number, so a grid row must be removed together with the table's update. Grids,
 * timer and window hooks can be swapped while the manager runs, which lets it work before a main
 * window exists and after it has gone. Shutdown stops the timers and releases the objects and the
 * listener.
 */
#include "transfers/TransferManager.h"

#include "foundation/Reg.h"
#include "foundation/TextUtils.h"
#include "server/Deadline.h"
#include "server/ServerGlobals.h"

#include <chrono>
#include <QDateTime>

namespace {

int64_t steadyMs()
{
    using namespace std::chrono;
    // The steady clock does not jump when the system time is changed. Its values mean something
    // only when compared with each other.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

TransferHooks defaultHooks()
{
    // Gives the hooks harmless answers, so the manager can call them without testing whether
    // anyone has set them.
    TransferHooks h;
    h.AppendDownloaded = [](const ResultRow&) {};
    h.ViewDownloadedAd = [](const QString&, const QString&) {};
    h.ShowTransferIcon = [](bool) {};
    h.ShowStatusPicture = [](const QImage&) {};
    h.TrayMenuShown = [] { return false; };
    h.ChatSessionActive = [] { return false; };
    h.ChatIdle = [] { return true; };
    h.ChatRequestTimedOut = [](const QString&) {};
    h.ChatRequestEnded = [](const QString&) {};
    h.EndChat = [](const QString&) {};
    h.IncomingChatObject = [](BazvinUploadProxy*, const QString&) {};
    h.FrameWindow = []() -> QWidget* { return nullptr; };
    h.ExitProgram = [](bool) {};
    h.DetailsRow = [](int16_t) { return -1; };
    h.SetDetailsText = [](const QString&) {};
    return h;
}

} // namespace

TransferManager::TransferManager(const QDBusConnection& bus, TransferGrid& downloadsGrid,
                                 TransferGrid& uploadsGrid, QObject* parent)
    : QObject(parent), factory_(bus), downloadsGrid_(&downloadsGrid), uploadsGrid_(&uploadsGrid),
      hooks_(defaultHooks()), clock_(steadyMs), midnightClock_(SecondsSinceMidnight)
{
    // Drives the monitor once a second until a window's timer is adopted.
    ownTimer_.setInterval(1000);
    connect(&ownTimer_, &QTimer::timeout, this, &TransferManager::MonitorTransfers);
    ownTimer_.start();
}

// Only the pointers change: rows already written are not copied, and the caller goes on owning the
// grids and must keep them alive while they are in use.
void TransferManager::SetGrids(TransferGrid& downloadsGrid, TransferGrid& uploadsGrid)
{
    downloadsGrid_ = &downloadsGrid;
    uploadsGrid_ = &uploadsGrid;
}

void TransferManager::DetachWindow()
{
    // The window's hooks would reach a window that is gone.
    const TransferHooks defaults = defaultHooks();
    hooks_.ShowStatusPicture = defaults.ShowStatusPicture;
    hooks_.DetailsRow = defaults.DetailsRow;
    hooks_.SetDetailsText = defaults.SetDetailsText;
    // The spare grids start with one blank row, so text written for a record with a higher row
    // number is simply dropped.
    spareDownloads_ = std::make_unique<MemoryTransferGrid>();
    spareUploads_ = std::make_unique<MemoryTransferGrid>();
    SetGrids(*spareDownloads_, *spareUploads_);
    timer_ = &ownTimer_;
}

void TransferManager::AdoptTimer(QTimer* timer)
{
    // Stopped first so that two timers do not drive the monitor at once; with a null timer it is
    // started again below. No connection is made here, so the timer's owner must see to it that
    // its timeout reaches MonitorTransfers.
    ownTimer_.stop();
    timer_ = timer ? timer : &ownTimer_;
    timer_->start();
}

TransferManager::~TransferManager()
{
    Shutdown();
}

// May run twice, once when the application quits and again from the destructor. The maps are
// emptied the first time, so no object is released twice.
void TransferManager::Shutdown()
{
    ownTimer_.stop();
    if (timer_ != &ownTimer_)
        timer_->stop();
    timer_ = &ownTimer_;
    for (auto& [key, object] : uploadObjects_) {
        // Waits for the object's answer to the unload call before releasing it, which blocks this
        // thread meanwhile.
        object->UnloadMe().waitForFinished();
        ReleaseObject(object);
    }
    uploadObjects_.clear();
    for (auto& [key, object] : downloadObjects_)
        ReleaseObject(object);
    downloadObjects_.clear();
    ReleaseListener();
}

QString TransferManager::NewKey()
{
    return QString::fromLatin1(TextUtils::NewUniqueId()).trimmed();
}

int TransferManager::DownloadArrayIndex(int row, int16_t direction) const
{
    // If several records carry the same row, downloads take the first match, while uploads take
    // the last.
    return downloads_.FirstWithRow(row, direction);
}

int TransferManager::UploadArrayIndex(int row, int16_t direction) const
{
    return uploads_.LastWithRow(row, direction);
}

bool TransferManager::LocallyQueued() const
{
    // The leading :: picks the free function, which the member of the same name would otherwise
    // hide.
    return ::LocallyQueued(downloads_, uploads_, Reg::GetMaxTransfers());
}

void TransferManager::CancelAllTransfers()
{
    // Neither cancel removes a record, so the indices stay valid; each is checked anyway.
    const int uploads = uploads_.Count();
    for (int i = 0; i < uploads && uploads_.Has(i); ++i) {
        if (!uploads_.At(i).Finished && !uploads_.At(i).Queued) {
            // The cancel call gets a variable of its own, so the loop's counter stays as it is
            // whatever the call does with it.
            int index = i;
            CancelUpload(index);
        }
    }
    const int downloads = downloads_.Count();
    for (int i = 0; i < downloads && downloads_.Has(i); ++i) {
        if (!downloads_.At(i).Finished && !downloads_.At(i).Queued) {
            int index = i;
            CancelDownload(index);
        }
    }
}

void TransferManager::setDeadline(TransferRecord& record, int seconds)
{
    record.Deadline = DeadlineAt(midnightClock_(), seconds);
    // The point that decides when the time is up: at 5000 ms on the clock, 30 seconds give 35000.
    record.DueMs = now() + int64_t(seconds) * 1000;
}

bool TransferManager::deadlinePassed(const TransferRecord& record) const
{
    // Only the monotonic point counts: a `Deadline` that wrapped to 0 at midnight is a time
    // like any other, not "at once".
    if (record.Deadline == kNoDeadline)
        return false;
    // The point itself does not count as passed: a record due at 35000 is still waiting at 35000
    // and is due at 35001.
    return record.DueMs == kDueAtOnce || now() > record.DueMs;
}

int TransferManager::AddConnectingRow(TransferGrid& grid)
{
    const QString started =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // Only the blank row of an empty grid is taken over: a row whose peer never gave a name
    // has an empty first cell too, but it has its start time.
    const bool blankGrid = grid.Rows() == 2 && grid.TextMatrix(1, ColUser).isEmpty() &&
                           grid.TextMatrix(1, ColStarted).isEmpty();
    int row = 1;
    if (!blankGrid) {
        grid.AddRow();
        // The new row is the last one: a grid of three rows grows to four, and the text goes into
        // row 3.
        row = grid.Rows() - 1;
    }
    grid.SetTextMatrix(row, ColUser, kConnectingText);
    grid.SetTextMatrix(row, ColStarted, started);
    return row;
}

void TransferManager::removeGridRow(TransferGrid& grid, TransferTable& table, int row)
{
    if (row < 1 || row >= grid.Rows())
        return;
    // Two rows are the header and the only data row. Removing that would leave the grid without
    // its blank row, so it is reset instead.
    if (grid.Rows() == 2)
        grid.ResetWithHeaders();
    else
        grid.RemoveRow(row);
    // The table has to hear of it too, because its records refer to grid rows by number.
    table.RowRemoved(row);
}

void TransferManager::fillFileCells(TransferGrid& grid, int row, const ComponentSnapshot& s)
{
    QString files = QString::number(s.FileNumber);
    // Skipped files are taken off the count: file 5 of 10 with 2 skipped reads "3 (Skipped: 2) of
    // 10", and with none skipped "5 of 10".
    if (s.SkipCount >= 1)
        files = QString::number(s.FileNumber - s.SkipCount) + QStringLiteral(" (Skipped: ") +
                QString::number(s.SkipCount) + QLatin1Char(')');
    grid.SetTextMatrix(row, ColFile, files + QStringLiteral(" of ") + QString::number(s.FileCount));
    grid.SetTextMatrix(row, ColBytes,
                       QString::number(s.FolderProgressBytes) + QStringLiteral(" of ") +
                           QString::number(s.FolderLengthBytes));
}

void TransferManager::refreshDetails(TransferRecord& record, TransferGrid& grid,
                                     const ComponentSnapshot& s)
{
    // Cells and details are rewritten only when the current file changes, so a file list that
    // changes alone appears with the next file.
    if (s.CurrentFile == record.LastFile)
        return;
    grid.SetTextMatrix(record.Row, ColFileName, s.CurrentFile);
    record.DetailsText = s.FileList;
    // The box is updated only if it shows this very row; a record whose row is 0 or less is not
    // asked about.
    if (record.Row > 0 && hooks_.DetailsRow(record.Direction) == record.Row)
        hooks_.SetDetailsText(record.DetailsText);
    record.LastFile = s.CurrentFile;
}

void TransferManager::MonitorTransfers()
{
    if (relistenRequest_ > 0) {
        // Two ticks are counted first, so the listening starts on the third tick after the
        // request.
        if (relistenTicks_ < 2) {
            ++relistenTicks_;
        } else {
            Listen();
            relistenTicks_ = 0;
        }
    }

    // The count is taken once, so a download added during the pass waits for the next tick.
    const int downloads = downloads_.Count();
    for (int i = 0; i < downloads && downloads_.Has(i); ++i) {
        {
            const TransferRecord& record = downloads_.At(i);
            if (!record.Key.isEmpty() && !record.Finished && record.Direction == kDownloadDirection)
                DownloadTraffic(record.Key.trimmed(), i);
        }
        if (!downloads_.Has(i))
            break;
        // Fetched anew, since the refresh above may have changed the table and left an earlier
        // reference invalid.
        TransferRecord& record = downloads_.At(i);
        // A queued record without a deadline stays queued, because deadlinePassed then answers
        // false.
        if (record.Queued && deadlinePassed(record)) {
            record.Queued = false;
            downloadsGrid_->SetTextMatrix(record.Row, ColProgress, QString());
            RestartQueuedDownload(i);
        }
    }

    hooks_.ShowStatusPicture(statusProgress_);

    // Keys first: a refresh may remove its record, which moves the later ones down.
    QStringList keys;
    for (const TransferRecord& record : uploads_.Records()) {
        if (!record.Finished && record.Direction == kUploadDirection && !record.Key.isEmpty())
            keys << record.Key.trimmed();
    }
    for (const QString& key : std::as_const(keys)) {
        // Looks the position up again for each key and passes over a record that has gone in the
        // meantime.
        const int index = uploads_.WithKey(key);
        if (index != kNoRecord)
            UploadTraffic(key, index);
    }
    if (uploadRetryPending_) {
        // Cleared before the call, so a retry requested during it is kept for the next tick.
        uploadRetryPending_ = false;
        oListener1_Connected();
    }
}
