#pragma once

#include <QThread>

// Loads on a thread of its own what the first windows would otherwise load on the
// user-interface thread before they can be shown: the toolkit's font database with the
// families that stand in for the application font's missing characters, and the image format
// plugins (asked at the first icon file). It runs while the start claims the bus name and
// builds its windows; what the windows need first waits for it, not longer. Created right
// after the application object; joins the thread when destroyed, before the application
// object goes.
class ToolkitWarmUp
{
public:
    ToolkitWarmUp();
    ~ToolkitWarmUp();
    ToolkitWarmUp(const ToolkitWarmUp&) = delete;
    ToolkitWarmUp& operator=(const ToolkitWarmUp&) = delete;

private:
    QThread* m_thread = nullptr;
};
