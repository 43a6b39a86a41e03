#pragma once

// SplashScreen: the program's picture and version while the program starts (not in a hidden
// start). Any key closes it; closing it shows the frame window.

#include <QWidget>

class QLabel;

class SplashScreen : public QWidget
{
    Q_OBJECT

public:
    // `frame` is shown when the splash closes (may be null).
    explicit SplashScreen(QWidget* frame = nullptr);

    QLabel* lblVersion = nullptr;
    QLabel* lblInfo = nullptr;

    // "Version 1.2.3" from the stored prefix and the program's version.
    static QString VersionText();
    // The three stored information lines joined by CR LF.
    static QString InfoText();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_frame;
};
