#pragma once

// What the server link needs of the rest of the program (the upload listener and transfers,
// the own listings, the search results, automation, the banner, the welcome window and the
// frame window). Each part of the program installs its own hooks when it starts; until then
// the defaults below do the least the server link relies on, so the link runs and is tested
// without any window.

#include "server/OwnListing.h"

#include <cstdint>
#include <functional>
#include <QList>
#include <QString>

class QWidget;

struct ServerNeighbours
{
    // --- Transfers and chat ---
    // Drops and re-creates the upload listener and starts listening.
    std::function<void()> RestartListener;
    // True when the listening port is reachable from outside (may run a test).
    std::function<bool()> EnsureReachable;
    // Cancels every running upload and download.
    std::function<void()> CancelAllTransfers;
    // Running uploads plus downloads that are neither finished nor queued locally.
    std::function<int16_t()> CountActiveTransfers;
    // Lets go of the listening object.
    std::function<void()> ReleaseListener;
    // True while the listening port is known to be reachable from outside.
    std::function<bool()> PortTestPassed;
    // Records the outcome of a port test (the welcome window's or a direct one).
    std::function<void(bool passed)> SetPortTestPassed;
    // True while a chat is requested or open.
    std::function<bool()> ChatSessionActive;
    // Marks the chat session requested/open or over (the server link closing ends it).
    std::function<void(bool active)> SetChatSessionActive;

    // --- Own listings ---
    // The user's own listings, in their stored order.
    std::function<QList<OwnListing>()> OwnListings;
    // The number of own listings marked active.
    std::function<int16_t()> ActiveAdCount;

    // --- Search results and automation ---
    // Shows one hit of an interactive search as a new row of the results grid.
    std::function<void(const OwnListing& hit)> AddSearchResultRow;
    // Pairs the row just added with where to reach its seller.
    std::function<void(const ResultContact& contact)> AddResultContact;
    // Empties the results grid and the result contacts.
    std::function<void()> ClearSearchResults;
    // Writes the results grid's message cell (row 1, column 1).
    std::function<void(const QString& text)> SetResultsMessage;
    // Keeps one hit of an automated search for the automatic download.
    std::function<void(const OwnListing& hit, const ResultContact& contact)> AddAutoResult;
    // Downloads the new hits of the automated searches.
    std::function<void()> AutomatedDownload;
    // Plays a banner movie; the empty address plays a random one.
    std::function<void(const QString& movie)> PlayBanner;

    // --- Windows ---
    // The frame window that owns the server link's questions (none before it exists).
    std::function<QWidget*()> FrameWindow;
    // Runs the welcome window's sign-up over a disabled frame window and returns when it
    // has closed.
    std::function<void()> RunSignUp;
    // Shows the mode in the status bar's online panel and in the File menu.
    std::function<void(bool online)> ShowOnlineMode;
    // Ends the program through its normal exit path (local files saved).
    std::function<void()> EndProgram;

    // What the defaults keep, so a program without windows (and the tests) can see it.
    struct Results
    {
        QList<OwnListing> Rows;
        QList<ResultContact> Contacts;
        QString Message;
        QList<OwnListing> AutoRows;
        QList<ResultContact> AutoContacts;
    } Shown;
    // The online panel's tool tip and the File menu item's caption as last set.
    QString OnlinePanelTip;
    QString GoOfflineCaption;
};

ServerNeighbours& serverNeighbours();

// Back to the defaults (tests).
void resetServerNeighbours();
