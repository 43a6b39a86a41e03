#pragma once

#include <thread>

// Reads the desktop's font configuration on a thread of its own. Reading it (a few dozen
// configuration files and the font cache) is the largest single step of a start; done while
// the display connection and the session bus are set up, the first window that measures text
// finds it ready. Created before the application object; joins the thread when destroyed.
//
// Two loads at once are not safe: the library keeps only one of them and the other leaks
// parts of itself. So the program waits for the read to end (`finish`) before anything of
// its own can measure text.
class FontConfigWarmUp
{
public:
    FontConfigWarmUp();
    ~FontConfigWarmUp();
    // Waits until the configuration has been read.
    void finish();
    FontConfigWarmUp(const FontConfigWarmUp&) = delete;
    FontConfigWarmUp& operator=(const FontConfigWarmUp&) = delete;

private:
    std::thread m_thread;
};
