#pragma once

// CornerPopup: a borderless picture at the bottom-right corner of the screen, above the
// taskbar, shown after the user asked to recommend the program; a click hides it.

#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

// Where the pop-up goes: its right edge on the screen's right edge, its lower edge on the
// work area's bottom.
QPoint CornerPopupPosition(const QRect& workArea, const QRect& screen, const QSize& size);

class CornerPopup : public QWidget
{
    Q_OBJECT

public:
    explicit CornerPopup(QWidget* parent = nullptr);

    // Takes its picture and size and moves to its corner.
    void place();

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_picture;
};

// The program's one pop-up (created on first use).
CornerPopup* cornerPopup();
// Hides it when it exists and is visible (the frame window was resized).
void HideCornerPopup();
