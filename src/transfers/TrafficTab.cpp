/*
 * Links the two transfer grids, their buttons, menus and details box to the transfer manager. The
 * constructor hands over the grids and the form's timer and fills three manager hooks, so text and
 * pictures flow from the manager into the widgets. User actions flow the other way: a grid row is
 * turned into a record index, which is checked before the manager or the details box uses it. The
 * event filter keeps TrafficFocus, which tells the buttons which grid to act on. DetailsDirection
 * and the details box's Tag property together name the row whose file list is on show.
 */
#include "transfers/TrafficTab.h"

#include "mainwindow/FlexGrid.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/OwnAdsServices.h"
#include "platform/ShellOpen.h"
#include "transfers/TransferManager.h"

#include <QAction>
#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>

namespace {

const QString kDetailsTip = QStringLiteral("Double-click for details...");

} // namespace

TrafficTab::TrafficTab(MainForm& form, TransferManager& manager)
    : QObject(&form), form_(form), manager_(manager), downloads_(*form.listDownloads),
      uploads_(*form.listUploads)
{
    // From here on the manager writes through the two adapters, which are members of this object,
    // so the destructor has to make it let go of them.
    manager_.SetGrids(downloads_, uploads_);
    manager_.AdoptTimer(form.TimerTraffic);
    buildMenus();

    // The grids' captions stand out in bold above them.
    for (QLabel* caption : {form.lblDownloads, form.lbl_Upload}) {
        QFont bold = caption->font();
        bold.setBold(true);
        caption->setFont(bold);
    }

    // A floating, borderless, read-only box in the tool tips' colours, 1635 x 1275 twips.
    QPlainTextEdit* details = form.txtDetails;
    details->setTabChangesFocus(true);
    details->setReadOnly(true);
    details->setFrameShape(QFrame::NoFrame);
    details->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // At 15 twips to the pixel, 1635 / 15 = 109 wide and 1275 / 15 = 85 high.
    details->resize(109, 85);
    QPalette colours = details->palette();
    colours.setColor(QPalette::Base, colours.color(QPalette::ToolTipBase));
    colours.setColor(QPalette::Text, colours.color(QPalette::Highlight));
    details->setPalette(colours);
    form.txtDetails->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tag holds the grid row the box shows, as text; -1 matches no row.
    form.txtDetails->setProperty("Tag", QStringLiteral("-1"));
    form.txtDetails->installEventFilter(this);
    // A text edit gets its mouse events on the viewport but its focus events on the box itself, so
    // both need the filter. The same holds for the grids below.
    form.txtDetails->viewport()->installEventFilter(this);
    for (FlexGrid* grid : {form.listDownloads, form.listUploads}) {
        grid->installEventFilter(this);
        grid->viewport()->installEventFilter(this);
        // Without tracking, move events come only while a button is held down, and the file name
        // tip would not follow the pointer.
        grid->viewport()->setMouseTracking(true);
    }

    connect(form.btnTrafficCancel, &QPushButton::clicked, this, [this] { TrafficCancelClick(); });
    connect(form.btnTrafficClear, &QPushButton::clicked, this, [this] { TrafficClearClick(); });
    connect(form.btnTrafficSettings, &QPushButton::clicked, this, [this] { form_.OpenSettings(); });
    connect(form.listDownloads, &FlexGrid::MouseDown, this,
            [this](Qt::MouseButton button) { onGridMouseDown(kDownloadDirection, button); });
    connect(form.listUploads, &FlexGrid::MouseDown, this,
            [this](Qt::MouseButton button) { onGridMouseDown(kUploadDirection, button); });
    connect(form.listDownloads, &FlexGrid::DblClick, this,
            [this] { onGridDoubleClick(kDownloadDirection); });
    connect(form.listUploads, &FlexGrid::DblClick, this,
            [this] { onGridDoubleClick(kUploadDirection); });
    connect(&form, &MainForm::toolbarClicked, this, [this] { HideDetails(); });

    TransferHooks& hooks = manager_.Hooks();
    // Gives the row on show, or -1 while the box is hidden or belongs to the other grid. With the
    // box on downloads row 3, a question about uploads gets -1, so an upload in its own row 3 does
    // not overwrite the text.
    hooks.DetailsRow = [this](int16_t direction) {
        if (!form_.txtDetails->isVisible() || direction != DetailsDirection)
            return -1;
        return form_.txtDetails->property("Tag").toString().toInt();
    };
    hooks.SetDetailsText = [this](const QString& text) {
        form_.txtDetails->setPlainText(text);
        // Paints at once instead of waiting for the event loop to come round.
        form_.txtDetails->repaint();
    };
    hooks.ShowStatusPicture = [this](const QImage& picture) { ShowStatusPicture(picture); };
}

void TrafficTab::ShowStatusPicture(const QImage& picture)
{
    QLabel* panel = statusPicturePanel();
    // The panel is compared as well as the picture: a new frame window brings a new label, which
    // needs the picture even though the picture has not changed.
    if (picture == shownPicture_ && panel == pictureShownOn_)
        return;
    const QPixmap pixmap = QPixmap::fromImage(picture);
    form_.picStatusProgress->setPixmap(pixmap);
    if (panel)
        panel->setPixmap(pixmap);
    shownPicture_ = picture;
    pictureShownOn_ = panel;
}

QLabel* TrafficTab::statusPicturePanel()
{
    QWidget* frame = form_.window();
    // The search runs again only when the form's top window changes. A search that finds nothing
    // is remembered too, so the panel must exist before the first picture arrives for that frame.
    // The pointers are QPointers and turn null when their widget is deleted.
    if (frame != panelFrame_) {
        panelFrame_ = frame;
        panel_ = frame ? frame->findChild<QLabel*>(QStringLiteral("StatusBar1Panel2")) : nullptr;
    }
    return panel_;
}

TrafficTab::~TrafficTab()
{
    // The body runs before the members are destroyed, so the manager gives up downloads_ and
    // uploads_ while they still exist. The hooks that capture this object are replaced in the same
    // call.
    manager_.DetachWindow();
}

void TrafficTab::buildMenus()
{
    // The form is the menu's parent and deletes it, so this class has nothing to free.
    menuDownloadsPopup = new QMenu(&form_);
    menuDownloadsPopup->setObjectName(QStringLiteral("menuDownloadsPopup"));
    menuDownloadsCancel = menuDownloadsPopup->addAction(QStringLiteral("Cancel Transfer"));
    QAction* clear = menuDownloadsPopup->addAction(QStringLiteral("Clear Finished"));
    QAction* details = menuDownloadsPopup->addAction(QStringLiteral("Details"));
    menuDownloadsSeparator = menuDownloadsPopup->addSeparator();
    menuDownloadsView = menuDownloadsPopup->addAction(QStringLiteral("View In Browser"));
    connect(menuDownloadsCancel, &QAction::triggered, this, [this] {
        int index = -1;
        manager_.CancelDownload(index);
    });
    connect(clear, &QAction::triggered, this, [this] { manager_.ClearFinishedDownloads(); });
    connect(details, &QAction::triggered, this, [this] { ShowDetails(kDownloadDirection); });
    connect(menuDownloadsView, &QAction::triggered, this, [this] { ViewInBrowser(); });

    menuUploadsPopup = new QMenu(&form_);
    menuUploadsPopup->setObjectName(QStringLiteral("menuUploadsPopup"));
    menuUploadsCancel = menuUploadsPopup->addAction(QStringLiteral("Cancel Transfer"));
    QAction* clearUploads = menuUploadsPopup->addAction(QStringLiteral("Clear Finished"));
    QAction* uploadDetails = menuUploadsPopup->addAction(QStringLiteral("Details"));
    connect(menuUploadsCancel, &QAction::triggered, this, [this] {
        int index = -1;
        manager_.CancelUpload(index);
    });
    connect(clearUploads, &QAction::triggered, this, [this] { manager_.ClearFinishedUploads(); });
    connect(uploadDetails, &QAction::triggered, this, [this] { ShowDetails(kUploadDirection); });
}

// Turns the current row of the last focused grid into a record and cancels it if it is still live:
// running or queued for a download, running for an upload. Before either grid has had the focus,
// TrafficFocus is 0 and the click does nothing.
void TrafficTab::TrafficCancelClick()
{
    if (TrafficFocus == 1) {
        const int index = manager_.DownloadRecordOfRow(form_.listDownloads->Row());
        if (manager_.DownloadRunningOrQueued(index)) {
            int cancel = index;
            manager_.CancelDownload(cancel);
        }
        // Clicking the button can take the focus from the grid, so it is given back whether or not
        // anything was cancelled.
        form_.listDownloads->setFocus();
    } else if (TrafficFocus == 2) {
        const int index = manager_.UploadRecordOfRow(form_.listUploads->Row());
        if (manager_.UploadRunning(index)) {
            int cancel = index;
            manager_.CancelUpload(cancel);
        }
        form_.listUploads->setFocus();
    }
}

void TrafficTab::TrafficClearClick()
{
    if (TrafficFocus == 1) {
        if (manager_.DownloadTable().Count() > 0)
            manager_.ClearFinishedDownloads();
        form_.listDownloads->setFocus();
    } else if (TrafficFocus == 2) {
        if (manager_.UploadTable().Count() > 0)
            manager_.ClearFinishedUploads();
        form_.listUploads->setFocus();
    }
}

// Fills the box from the record of the grid's current row and places it under that row's file name
// cell. It then notes the grid and the row, which is how the manager's later refreshes find the
// box.
void TrafficTab::ShowDetails(int16_t direction)
{
    FlexGrid* grid = direction == kDownloadDirection ? form_.listDownloads : form_.listUploads;
    const int row = grid->Row();
    // Row 0 is the header, and the blank row of an empty grid has no file name, so neither opens
    // the box.
    if (row < 1 || grid->TextMatrix(row, ColFileName).trimmed().isEmpty())
        return;
    const int index = direction == kDownloadDirection ? manager_.DownloadRecordOfRow(row)
                                                      : manager_.UploadRecordOfRow(row);
    TransferTable& table =
        direction == kDownloadDirection ? manager_.DownloadTable() : manager_.UploadTable();
    QPlainTextEdit* box = form_.txtDetails;
    // A row without a record still opens the box, but empty.
    box->setPlainText(table.Has(index) ? table.At(index).DetailsText : QString());

    // Grid rows count from 1 and model rows from 0, so grid row 1 is model row 0.
    const QRect cellRect = grid->visualRect(grid->model()->index(row - 1, ColFileName));
    // The cell's rectangle is in viewport coordinates while the box is placed in its parent's.
    // mapTo needs that parent to be an ancestor of the viewport.
    const QPoint cellTopLeft = grid->viewport()->mapTo(box->parentWidget(), cellRect.topLeft());
    const int height = box->height() > 0 ? box->height() : 85;
    // The box is as wide as the file name column but at least 60 pixels: a column of 40 gives 60,
    // one of 150 gives 150.
    QRect box_rect(cellTopLeft.x() + 7, cellTopLeft.y() + cellRect.height() + 2,
                   std::max(grid->columnWidth(ColFileName), 60), height);
    const QRect gridRect = grid->geometry();
    // An upload's box that would reach below the grid moves up by its own height. With top 200 and
    // height 85 its bottom is 284; if the grid ends at 250, the top becomes 115 and the bottom
    // 199. Both rectangles must be in the same parent's coordinates for this to hold.
    if (direction == kUploadDirection && box_rect.bottom() > gridRect.bottom())
        box_rect.moveTop(box_rect.top() - height);
    box->setGeometry(box_rect);
    box->setProperty("Tag", QString::number(row));
    DetailsDirection = direction;
    box->show();
    box->raise();
    // The box closes when it loses the focus, so it has to have it first.
    box->setFocus();
}

// Hiding a box that has the focus makes it lose the focus, and the event filter then calls this
// method again. The second call changes nothing.
void TrafficTab::HideDetails()
{
    form_.txtDetails->hide();
    form_.txtDetails->setProperty("Tag", QStringLiteral("-1"));
}

void TrafficTab::ViewInBrowser()
{
    const int row = form_.listDownloads->Row();
    // The header row, or no row at all, has no ad to show.
    if (row < 1)
        return;
    const QString title = form_.listDownloads->TextMatrix(row, ColTitle);
    const QString seller = form_.listDownloads->TextMatrix(row, ColUser);
    OwnAdsServices& ads = ownAdsServices();
    // Either service may be unset, so each is tested before its call. The page has to be written
    // before it is opened, or the browser would show the earlier content.
    if (ads.WriteFramePage)
        ads.WriteFramePage(title, seller, FramePageKind::Downloaded);
    if (ads.CurrentPageFile)
        ShellOpen::openFile(ads.CurrentPageFile());
}

bool TrafficTab::PrepareDownloadsPopup(int row)
{
    const int index = manager_.DownloadRecordOfRow(row);
    // The blank row of an empty grid has no record, so no menu appears for it.
    if (manager_.DownloadTable().Count() == 0 || index == kNoRecord)
        return false;
    // The items exclude each other: a running or queued download can be cancelled but not viewed,
    // and any other can be viewed but not cancelled.
    const bool live = manager_.DownloadRunningOrQueued(index);
    menuDownloadsCancel->setEnabled(live);
    menuDownloadsSeparator->setEnabled(!live);
    menuDownloadsView->setEnabled(!live);
    return true;
}

bool TrafficTab::PrepareUploadsPopup(int row)
{
    const int index = manager_.UploadRecordOfRow(row);
    // The order of the tests matters: At(index) is reached only once the index is known to name a
    // record.
    if (manager_.UploadTable().Count() == 0 || index == kNoRecord ||
        manager_.UploadTable().At(index).Row < 1)
        return false;
    menuUploadsCancel->setEnabled(manager_.UploadRunning(index));
    return true;
}

void TrafficTab::onGridMouseDown(int16_t direction, Qt::MouseButton button)
{
    FlexGrid* grid = direction == kDownloadDirection ? form_.listDownloads : form_.listUploads;
    if (button != Qt::RightButton)
        return;
    const int row = grid->MouseRow();
    if (row < 1)
        return;
    // The clicked row becomes the current one before the menu opens, because Details and View In
    // Browser read the grid's current row and not the row under the mouse.
    grid->setRowSel(row);
    grid->setRow(row);
    if (direction == kDownloadDirection) {
        // No refresh runs while the menu is open.
        manager_.TimerTraffic().stop();
        if (PrepareDownloadsPopup(row))
            menuDownloadsPopup->exec(grid->MenuPos());
        // exec() runs its own event loop, in which the timer would go on ticking, and returns when
        // the menu closes. The restart stands outside the test because the timer was already
        // stopped before the row was checked.
        manager_.TimerTraffic().start();
    } else if (PrepareUploadsPopup(row)) {
        menuUploadsPopup->exec(grid->MenuPos());
    }
}

// A double click on the file name opens the details box in either grid. In any other column only a
// download reacts, by opening its ad in the browser if it is no longer under way.
void TrafficTab::onGridDoubleClick(int16_t direction)
{
    FlexGrid* grid = direction == kDownloadDirection ? form_.listDownloads : form_.listUploads;
    if (grid->MouseCol() == ColFileName) {
        ShowDetails(direction);
        return;
    }
    if (direction != kDownloadDirection)
        return;
    const int row = grid->MouseRow();
    if (row < 1 || grid->TextMatrix(row, ColUser).trimmed().isEmpty())
        return;
    const int index = manager_.DownloadRecordOfRow(row);
    if (!manager_.DownloadTable().Has(index))
        return;
    const TransferRecord& record = manager_.DownloadTable().At(index);
    // A finished record, or one without a key, opens unless it is queued. A record with a key that
    // is not finished is still loading and is left alone.
    if ((record.Key.isEmpty() || record.Finished) && !record.Queued) {
        // ViewInBrowser takes its title and seller from the current row, so that has to be the
        // clicked one.
        grid->setRow(row);
        ViewInBrowser();
    }
}

void TrafficTab::updateToolTip(int16_t direction, const QPoint& position)
{
    FlexGrid* grid = direction == kDownloadDirection ? form_.listDownloads : form_.listUploads;
    // rowAt gives -1 below the last row, which becomes 0 here and fails the test for row 1 or
    // higher. The first data row gives 0 and becomes 1.
    const int row = grid->rowAt(position.y()) + 1;
    const int col = grid->columnAt(position.x());
    const bool overFileName =
        row >= 1 && col == ColFileName && !grid->TextMatrix(row, ColFileName).isEmpty();
    if (overFileName)
        grid->setToolTip(kDetailsTip);
    else if (!grid->toolTip().isEmpty())
        grid->setToolTip(QString());
}

// Watches the details box and both grids without taking over their events, except for a double
// click inside the box. Closing the box, noting the last focused grid and updating the file name
// tip all start here.
bool TrafficTab::eventFilter(QObject* watched, QEvent* event)
{
    QPlainTextEdit* box = form_.txtDetails;
    if ((watched == box && event->type() == QEvent::FocusOut) ||
        ((watched == box || watched == box->viewport()) &&
         event->type() == QEvent::MouseButtonDblClick)) {
        HideDetails();
        // Only the viewport's double click is swallowed, which keeps the text edit from selecting
        // a word in a box that has just closed. A focus loss goes on to the box, whose own
        // handling needs it.
        return watched == box->viewport();
    }
    for (int16_t direction : {kDownloadDirection, kUploadDirection}) {
        FlexGrid* grid = direction == kDownloadDirection ? form_.listDownloads : form_.listUploads;
        // Only a grid gaining the focus changes this value. Moving on to a button leaves it as it
        // was, so the button still knows which grid was meant.
        if (watched == grid && event->type() == QEvent::FocusIn)
            TrafficFocus = direction == kDownloadDirection ? 1 : 2;
        if (watched == grid->viewport() && event->type() == QEvent::MouseMove)
            updateToolTip(direction, static_cast<QMouseEvent*>(event)->position().toPoint());
    }
    return QObject::eventFilter(watched, event);
}
