#include "shell/FrameClose.h"

CloseAction DecideFrameClose(CloseReason reason, bool minimised, bool online, bool trayAvailable)
{
    switch (reason) {
    case CloseReason::User:
        // Only a minimised window ends the program: without questions and without going
        // offline. Without a notification area the window must stay reachable.
        if (minimised)
            return CloseAction::Quit;
        return trayAvailable ? CloseAction::HideToTray : CloseAction::MinimiseOnly;
    case CloseReason::SessionEnd:
        return online ? CloseAction::GoOfflineThenQuit : CloseAction::Quit;
    case CloseReason::Program:
        break;
    }
    return CloseAction::Quit;
}
