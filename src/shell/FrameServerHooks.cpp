/*
 * Fills the server link's callbacks with functions that reach the frame window, and wires the
 * online button to ToggleOnline. On a mode change ShowOnlineMode redraws the lamp at the panel's
 * height and takes the tool tip from the same neighbours record.
 */
#include "shell/FrameServerHooks.h"

#include "server/OnlineMode.h"
#include "server/ServerNeighbours.h"
#include "shell/MDIForm1.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>

namespace {

// The online panel's two pictures: a lit and an unlit lamp.
QPixmap modePicture(bool online, int size)
{
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::darkGray, 1));
    painter.setBrush(online ? QColor(0, 170, 0) : QColor(160, 160, 160));
    // A fifth stays free on each side: at size 20 the margin is 4 and the lamp 12 wide.
    const int margin = size / 5;
    painter.drawEllipse(margin, margin, size - 2 * margin, size - 2 * margin);
    return picture;
}

} // namespace

void InstallFrameServerHooks(MDIForm1& frame)
{
    // The callbacks may outlive the frame. Once it is destroyed this pointer is null, so
    // FrameWindow gives nullptr and ShowOnlineMode does nothing.
    QPointer<MDIForm1> guarded(&frame);
    auto& neighbours = serverNeighbours();
    neighbours.FrameWindow = [guarded]() -> QWidget* { return guarded.data(); };
    neighbours.ShowOnlineMode = [guarded](bool online) {
        if (!guarded)
            return;
        QLabel* panel = guarded->statusPanel(MDIForm1::kOnlinePanel);
        panel->setPixmap(modePicture(online, panel->height()));
        panel->setToolTip(serverNeighbours().OnlinePanelTip);
    };
    QObject::connect(&frame, &MDIForm1::onlineButtonClicked, &frame, [] { ToggleOnline(); });

    // At start the program is offline.
    QLabel* panel = frame.statusPanel(MDIForm1::kOnlinePanel);
    panel->setPixmap(modePicture(false, panel->height()));
}
