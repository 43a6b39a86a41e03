#pragma once

// The server link's shared state: one struct, one accessor, so tests can reset it.

#include <cstdint>
#include <QByteArray>
#include <QString>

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
};

ServerGlobals& serverGlobals();

// Back to the state of a fresh start (tests).
void resetServerGlobals();
