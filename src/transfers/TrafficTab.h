#pragma once

// The Traffic tab of the main window: the downloads and uploads grids that the transfer
// manager fills, their Cancel and Clear buttons (acting on the grid that last had the
// focus), their pop-up menus, the floating details box with a transfer's file list, and
// opening a downloaded ad in the browser.

#include "transfers/FlexTransferGrid.h"

#include <cstdint>
#include <QImage>
#include <QObject>
#include <QPointer>

class MainForm;
class QAction;
class QLabel;
class QMenu;
class TransferManager;

class TrafficTab : public QObject
{
public:
    // Puts the manager's rows into the form's grids and connects the tab's controls.
    TrafficTab(MainForm& form, TransferManager& manager);
    ~TrafficTab() override;

    // 1 when the downloads grid last had the focus, 2 the uploads grid, 0 neither yet.
    int16_t TrafficFocus = 0;

    void TrafficCancelClick();
    void TrafficClearClick();
    // The details box for the current row of the downloads (0) or uploads (1) grid.
    void ShowDetails(int16_t direction);
    void HideDetails();
    // The browser view of the downloaded ad of the downloads grid's current row.
    void ViewInBrowser();

    // The pop-up menus, prepared for a row as a right click would prepare them; false when
    // no menu would show.
    bool PrepareDownloadsPopup(int row);
    bool PrepareUploadsPopup(int row);
    QMenu* menuDownloadsPopup = nullptr;
    QMenu* menuUploadsPopup = nullptr;
    QAction* menuDownloadsCancel = nullptr;
    QAction* menuDownloadsSeparator = nullptr;
    QAction* menuDownloadsView = nullptr;
    QAction* menuUploadsCancel = nullptr;

    // The grid the details box shows a row of (0 downloads, 1 uploads).
    int16_t DetailsDirection = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void onGridMouseDown(int16_t direction, Qt::MouseButton button);
    void onGridDoubleClick(int16_t direction);
    void updateToolTip(int16_t direction, const QPoint& position);
    // Shows the download's progress picture in the window's hidden picture box and in the
    // frame window's second status panel. The monitor hands it over every second, mostly
    // unchanged: a picture already shown is not set again.
    void ShowStatusPicture(const QImage& picture);
    QLabel* statusPicturePanel();

    MainForm& form_;
    TransferManager& manager_;
    FlexTransferGrid downloads_;
    FlexTransferGrid uploads_;
    // The status panel, looked for once per frame window, and what was shown where.
    QPointer<QWidget> panelFrame_;
    QPointer<QLabel> panel_;
    QPointer<QLabel> pictureShownOn_;
    QImage shownPicture_;
};
