#pragma once

// The transfer manager: the component objects of every download, outgoing chat request and
// upload, the two tables of their records, their rows on the Traffic tab, the listener that
// waits for buyers, and the one-second monitor that refreshes them all. Everything runs on
// the user-interface thread; the grids and the neighbours' services are handed in, so the
// manager runs (and is tested) without any window.

#include "mainwindow/TransferServices.h"
#include "server/OwnListing.h"
#include "transfers/ComponentObjects.h"
#include "transfers/ProgressPicture.h"
#include "transfers/TransferGrid.h"
#include "transfers/TransferTable.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <QDBusConnection>
#include <QImage>
#include <QObject>
#include <QTimer>

class QWidget;

// What the manager needs of the rest of the program. The defaults do the least: no window,
// no chat, nothing opened.
struct TransferHooks
{
    // The downloaded-ads grid takes the listing of a completed download.
    std::function<void(const ResultRow& listing)> AppendDownloaded;
    // Writes the viewing page of a downloaded ad and opens it in the browser.
    std::function<void(const QString& title, const QString& seller)> ViewDownloadedAd;
    // The notification-area icon: the transfer icon while a download runs, else the program's.
    std::function<void(bool downloading)> ShowTransferIcon;
    // Panel 2 of the frame window's status bar: the running download's progress picture.
    std::function<void(const QImage& picture)> ShowStatusPicture;
    // The notification-area menu is open: the refreshes leave everything alone meanwhile.
    std::function<bool()> TrayMenuShown;
    // A chat is requested or open (new listeners then refuse chat requests).
    std::function<bool()> ChatSessionActive;
    // No chat is open, so a new connection may carry the incoming chat.
    std::function<bool()> ChatIdle;
    // The outgoing chat request of the object under `key` was not answered in time.
    std::function<void(const QString& key)> ChatRequestTimedOut;
    // The record of the outgoing chat request under `key` has ended (any end status).
    std::function<void(const QString& key)> ChatRequestEnded;
    // The user cancelled the accepted outgoing chat under `key` from the Traffic tab.
    std::function<void(const QString& key)> EndChat;
    // A new connection (`object`, under `key` in the upload collection) may carry the next
    // incoming chat; it is told before the connection is served.
    std::function<void(BazvinUploadProxy* object, const QString& key)> IncomingChatObject;
    // The frame window that owns the manager's questions.
    std::function<QWidget*()> FrameWindow;
    // Leaves the program through its Exit command; `restart` asks for a new start after it.
    std::function<void(bool restart)> ExitProgram;
    // The details box shows the file list of `row` of the grid of `direction`: -1 when hidden.
    std::function<int(int16_t direction)> DetailsRow;
    std::function<void(const QString& text)> SetDetailsText;
};

class TransferManager : public QObject
{
public:
    TransferManager(const QDBusConnection& bus, TransferGrid& downloadsGrid,
                    TransferGrid& uploadsGrid, QObject* parent = nullptr);
    ~TransferManager() override;
    // Lets go of every component object and stops ticking (the program's end: the bus is
    // still there).
    void Shutdown();

    TransferHooks& Hooks() { return hooks_; }
    // The monotonic clock in milliseconds that deadlines are compared on (tests move it).
    void SetClock(std::function<int64_t()> clockMs) { clock_ = std::move(clockMs); }
    // The clock of seconds since midnight that a record's `Deadline` is made from (tests set
    // it near midnight).
    void SetMidnightClock(std::function<double()> seconds) { midnightClock_ = std::move(seconds); }
    // The program folder's ads folder that the listener serves (with its trailing "/").
    void SetSharedRoot(const QString& root) { sharedRoot_ = root; }
    QString SharedRoot() const { return sharedRoot_; }

    // A fresh collection key (a unique identifier in GUID form).
    static QString NewKey();

    // --- Tables ---
    TransferTable& DownloadTable() { return downloads_; }
    TransferTable& UploadTable() { return uploads_; }
    TransferGrid& DownloadsGrid() { return *downloadsGrid_; }
    TransferGrid& UploadsGrid() { return *uploadsGrid_; }
    // Puts the transfers' rows into these grids from now on (the main window's, once it has
    // loaded; no transfer has run before).
    void SetGrids(TransferGrid& downloadsGrid, TransferGrid& uploadsGrid);
    // The window's grids and timer are going: the rows go on in memory grids of the
    // manager's own, and the manager's own timer ticks again. The hooks that show things in
    // the window (the status picture, the details box) do nothing from now on.
    void DetachWindow();
    // Ticks with the main window's monitor timer instead of the manager's own: the window's
    // timer runs MonitorTransfers; the manager only switches it on and off.
    void AdoptTimer(QTimer* timer);
    int DownloadArrayIndex(int row, int16_t direction = kDownloadDirection) const;
    int UploadArrayIndex(int row, int16_t direction = kUploadDirection) const;
    void RemoveDownloadRecord(int index) { downloads_.Remove(index); }
    void RemoveUploadRecord(int index) { uploads_.Remove(index); }
    int16_t CountActiveUploads() const { return ::CountActiveUploads(uploads_); }
    int16_t CountActiveTransfers() const { return ::CountActiveTransfers(downloads_, uploads_); }
    bool LocallyQueued() const;
    void CancelAllTransfers();

    // --- Downloads ---
    // Starts or queues the download of one listing; index -1 makes a new record, any other
    // index starts that record again (contact and row then unused).
    void DownloadListing(const ResultContact& contact, bool view, const ResultRow& row, int index);
    void RestartQueuedDownload(int index);
    void DownloadTraffic(const QString& key, int index);
    // -1 cancels the record of the downloads grid's current row (written back).
    void CancelDownload(int& index);
    // The folder a download of `title` by `seller` goes to; nothing for a name that could
    // reach outside the download folder.
    static std::optional<QString> ListingFolder(const QString& seller, const QString& title);
    BazvinDownloadProxy* DownloadObject(const QString& key) const;

    // --- Outgoing chat requests (the chat side fills their records and watches them) ---
    // A new download object under a fresh key of the download collection; nullptr when the
    // component cannot make one.
    BazvinDownloadProxy* AddDownloadObject(QString& key);
    // Sets a record's time-out `seconds` from now.
    void SetDeadline(TransferRecord& record, int seconds) { setDeadline(record, seconds); }
    // Ends the new record at `index` at once, its seller's address being unusable: its row
    // says "Invalid Address." and the status bar names `what` ("Download", "Chat"), the
    // seller and the listing. Nothing is connected to.
    void EndWithUnusableAddress(int index, const QString& what);
    // A start that failed: its object goes; a new record without a row leaves the table, any
    // other ends as cancelled, so that nothing stays counted as active.
    void AbandonDownloadStart(int index, bool isNew) { failDownloadStart(index, isNew); }

    // --- Listener and uploads ---
    void CreateListener();
    void Listen();
    void Listen1();
    // A deferred Listen is waiting for its tick.
    bool ListenPending() const { return relistenRequest_ > 0; }
    void RestartListener();
    bool WaitUploadComponentGone();
    void oListener1_Accepted();
    void oListener1_Connected();
    bool MakeRoomForUpload();
    void UploadTraffic(const QString& key, int index);
    void CancelUpload(int& index);
    // Lets go of the listener (and the idle chat object), e.g. when going offline.
    void ReleaseListener();
    BazvinUploadProxy* Listener() const { return oListener1_.get(); }
    BazvinUploadProxy* UploadObject(const QString& key) const;
    QString ListenPortText() const;

    // --- Traffic tab ---
    // Removes the ended transfers with their rows ("Clear Finished"); the records that stay
    // get their new row numbers. A row without a record goes without touching any record.
    void ClearFinishedDownloads();
    void ClearFinishedUploads();
    // The record of a grid row; kNoRecord for the header, the blank row or a row without one.
    int DownloadRecordOfRow(int row) const;
    int UploadRecordOfRow(int row) const;
    // A download record that runs or waits, an upload record that runs.
    bool DownloadRunningOrQueued(int index) const;
    bool UploadRunning(int index) const;

    // --- Monitor ---
    void MonitorTransfers();
    QTimer& TimerTraffic() { return *timer_; }
    const QImage& StatusProgress() const { return statusProgress_; }

    // --- Reachability test hand-over ---
    // 0 idle, 1 a test runs, 2 the own listener took a connection while it ran.
    int16_t PortTestState = 0;
    // A test connection is expected: the next upload that ends because its peer closed is
    // the test's own, whose row is blanked instead of reporting a cancelled upload.
    bool PortTestRunning = false;
    // Removes the row of the test's own connection, when it still has one.
    void TestConnectionGone();

    // Add a row that reads "Connecting..." with the start time; its number.
    static int AddConnectingRow(TransferGrid& grid);
    static inline const QString kConnectingText = QStringLiteral("Connecting...");

private:
    int64_t now() const { return clock_(); }
    void setDeadline(TransferRecord& record, int seconds);
    bool deadlinePassed(const TransferRecord& record) const;
    void fillFileCells(TransferGrid& grid, int row, const ComponentSnapshot& s);
    void refreshDetails(TransferRecord& record, TransferGrid& grid, const ComponentSnapshot& s);
    void endDownload(int index, const ComponentSnapshot& s);
    void endUpload(int index, const ComponentSnapshot& s);
    void dropUploadObject(const QString& key);
    void dropDownloadObject(const QString& key);
    void removeGridRow(TransferGrid& grid, TransferTable& table, int row);
    void failDownloadStart(int index, bool isNew);
    void watchListener();

    ComponentFactory factory_;
    TransferGrid* downloadsGrid_;
    TransferGrid* uploadsGrid_;
    TransferHooks hooks_;
    std::function<int64_t()> clock_;
    std::function<double()> midnightClock_;
    QString sharedRoot_;

    TransferTable downloads_;
    TransferTable uploads_;
    std::map<QString, std::unique_ptr<BazvinDownloadProxy>> downloadObjects_;
    std::map<QString, std::unique_ptr<BazvinUploadProxy>> uploadObjects_;
    std::unique_ptr<BazvinUploadProxy> oListener1_;
    // The idle object that stands ready for an incoming chat until a connection replaces it.
    std::unique_ptr<BazvinUploadProxy> oUChatIdle_;
    // The key in `uploadObjects_` of the connection that carries the incoming chat.
    QString oUChatKey_;

    int16_t relistenRequest_ = 0;
    int16_t relistenTicks_ = 0;
    bool uploadRetryPending_ = false;
    bool refreshingUploads_ = false;
    std::unique_ptr<MemoryTransferGrid> spareDownloads_;
    std::unique_ptr<MemoryTransferGrid> spareUploads_;
    QTimer ownTimer_;
    QTimer* timer_ = &ownTimer_;
    QImage statusProgress_;
};
