#pragma once

// The server link's shared state: one struct, one accessor, so tests can reset it.

#include <cstdint>
#include <QByteArray>
#include <QString>

// Values of ServerState (5 and 10 are not used).
enum ServerStateValue : int16_t
{
    StateOffline = 0,
    StateConnecting = 1,
    StateConnected = 2,
    StateAwaitingChallenge = 3,
    StateChallengeReceived = 4,
    StateHelloAccepted = 6,
    StateReady = 7,
    StateSearching = 8,
    StatePosting = 9,
    StateRemoving = 11,
    StateSayingGoodbye = 12,
    StateNameTaken = 13,
    StateUpdatingUser = 14,
    StateAutoSearching = 15,
    StateLoginRefused = 16,
};

struct ServerGlobals
{
    // Protocol state of the server link: 0 no link, 7 ready; see the receive state machine.
    int16_t ServerState = 0;
    bool WorkingOnline = false;
    bool LoggedIn = false;
    QString OwnUserName;
    QString OwnPassword; // never shown, logged or put in a status text
    QString OwnAddress;

    // AddressCheck: the last hello reply showed a new address; minutes since the last login.
    int16_t AddressChanged = 0;
    int16_t IdleMinutes = 0;

    // Start-up configuration, written with built-in values once, then from the web.
    QString LocalAddress;
    QString ServerHost;
    uint16_t ServerPort = 0;
    int16_t IdleIntervalCap = 59;
    QString BannerServer;
    QString BannerPath;
    int16_t BannerCount = 0;
    bool UseWebSelfTest = false;
    bool ReferenceUpdateNeeded = false;

    // The user asked to abandon the HTTP transfer under way.
    bool HttpCancelled = false;

    // The user gave up connecting; going offline then does not connect again.
    bool ConnectAborted = false;
    // The challenge of the last greeting (62 bytes).
    QByteArray ServerChallenge;
    // Hits announced by the search reply header, and hits read so far.
    int16_t ExpectedResults = 0;
    int16_t ReceivedResults = 0;
    // The running exchange is unattended (the periodic address check).
    bool UnattendedLogin = false;
    // Minutes between unattended address checks; the start-up reads it from the settings.
    int16_t IdleInterval = 59;
    // LoginCounters: failed logins since the last good one; address checks without change
    // since the interval last grew.
    int16_t FailedLogins = 0;
    int16_t UnchangedChecks = 0;

    // The two receive buffers (selector 0: arrivals go to A, 1: to B) and the work buffer
    // the receive state machine reads.
    QByteArray ServerReceiveBufferA;
    QByteArray ServerReceiveBufferB;
    int ServerBufferSelector = 0;
    QByteArray ServerWorkBuffer;

    // The listening port in use as decimal text (written by the listener, read by posts).
    QString ListenPortText;

    // How long every server exchange waits for its reply.
    int ServerWaitSeconds = 20;
};

ServerGlobals& serverGlobals();

// Back to the state of a fresh start (tests).
void resetServerGlobals();
