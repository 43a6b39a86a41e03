#pragma once

// ShowStatus: the one way the program reports progress, a text in a panel of the frame
// window's status bar, optionally replaced by a follow-up text a moment later.

#include <functional>
#include <QString>

// Panels count from 1; 0 means panel 1, the main status panel.
void ShowStatus(const QString& text, int panel = 0, const QString& followUp = QString(),
                bool setFirst = true);

// The frame window installs the writer that puts a text into a panel of its status bar.
using StatusPanelWriter = std::function<void(int panel, const QString& text)>;
void SetStatusPanelWriter(StatusPanelWriter writer);

// The text written last to a panel (also without a frame window, e.g. in tests).
QString StatusPanelText(int panel);
void ClearStatusPanelTexts();
