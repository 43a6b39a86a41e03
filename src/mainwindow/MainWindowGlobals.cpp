/*
 * Keeps the state in one static object; the reset assigns into it, so references to the struct
 * stay valid.
 */
#include "mainwindow/MainWindowGlobals.h"

MainWindowGlobals& mainWindowGlobals()
{
    static MainWindowGlobals globals;
    return globals;
}

void resetMainWindowGlobals()
{
    mainWindowGlobals() = MainWindowGlobals{};
}
