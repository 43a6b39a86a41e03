#pragma once

// How a transfer or chat session ended: the values of `ReadyToClose` in both components.
// The host polls it to decide how to report the session and when to release its object.

#include <QtGlobal>

enum TransferEndStatus : qint16
{
    EndStatusRunning = 0,    // the session has not ended
    EndStatusPeerClosed = 1, // the connection closed before the end
    EndStatusAborted = 2,    // ended by this side, refused, or failed
    EndStatusDone = 3,       // finished
    EndStatusTimedOut = 4,   // the host gave up waiting, or the peer never introduced itself
    EndStatusBusy = 5,       // the serving side was busy
};
