#pragma once

// The receive state machine: one step per drain over the work buffer. It recognises the
// server's reply for the current ServerState (by its code and its exact separator count),
// moves the state on, keeps the login challenge, learns the user's address as the server
// sees it and hands every search hit on.

#include <QByteArray>

// One step over serverGlobals().ServerWorkBuffer; the drain calls it when the buffer holds
// something.
void ProcessServerData();

// Reads a search reply header (code and count): sets ExpectedResults for a fresh search.
void ReadResultHeader(const QByteArray& text);
// Reads one hit record and delivers it (to the automated results when `automated`).
void ReadListingRecord(const QByteArray& text, bool automated);
// Adapts IdleInterval after an unattended address check.
void AdjustIdleInterval(bool unchanged);
