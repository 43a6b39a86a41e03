#pragma once

// One transfer shown on the Traffic tab: a download, an outgoing chat request or an upload.

#include "mainwindow/TransferServices.h"

#include <cstdint>
#include <QString>

// `Direction` of a record.
inline constexpr int16_t kDownloadDirection = 0;
inline constexpr int16_t kUploadDirection = 1;

// `Deadline` of a record without a time-out (a connected chat, the self-test connection).
inline constexpr int32_t kNoDeadline = -1;

// `DueMs` of a record that is due at once (a locally queued download is tried at every tick).
inline constexpr int64_t kDueAtOnce = INT64_MIN;

struct TransferRecord
{
    QString User;  // the seller (downloads and chat requests)
    QString Title; // the listing (downloads and chat requests)
    // FileProgressBytes at the last refresh; a change restarts the inactivity time-out.
    int64_t LastProgress = 0;
    // Key of the transfer's component object in its collection; empty while no object exists.
    QString Key;
    bool Finished = false;
    // The record's grid row (1 is the first transfer); -1 once its row has gone.
    int32_t Row = 0;
    int16_t Direction = kDownloadDirection;
    // Time-out point in seconds since midnight as made by `Deadline`; -1 none. 0 is also what
    // a locally queued download and an ordinary upload keep, and what a wait ending at
    // midnight wraps to: it is never compared. `DueMs` holds the point on the monotonic
    // clock, which is what is compared; kDueAtOnce when the record is due at the next look.
    int32_t Deadline = 0;
    int64_t DueMs = 0;
    ResultRow Listing;
    bool Queued = false;
    QString PeerAddress;
    QString PeerPort;
    bool IsChat = false;
    QString LastFile;
    QString DetailsText;
    // The download asked to open the ad once it completes.
    bool ViewAfterDownload = false;
    // The upload is the reachability test's own connection (it arrived while a test ran).
    bool TestConnection = false;
};
