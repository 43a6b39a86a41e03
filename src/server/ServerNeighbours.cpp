/*
 * Holds the one table of hooks the server code calls and fills it with defaults that work without
 * a window. Defaults that keep something write to `g_flags` or to the table's own `Shown`, and
 * later calls read it back from there. They look the table up through `serverNeighbours()` when
 * they run, so a default that relies on another hook uses whatever is installed by then.
 */
#include "server/ServerNeighbours.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {

// The two flags the transfers and chat code own; kept here only until they install their hooks.
struct DefaultFlags
{
    bool PortTestPassed = false;
    bool ChatSessionActive = false;
} g_flags;

ServerNeighbours makeDefaults()
{
    // Cleared here as well, so a reset also forgets a passed port test or an open chat.
    g_flags = {};
    ServerNeighbours n;
    n.RestartListener = [] {};
    n.EnsureReachable = [] { return serverNeighbours().PortTestPassed(); };
    n.CancelAllTransfers = [] {};
    n.CountActiveTransfers = [] { return int16_t{0}; };
    n.ReleaseListener = [] {};
    n.PortTestPassed = [] { return g_flags.PortTestPassed; };
    n.SetPortTestPassed = [](bool passed) { g_flags.PortTestPassed = passed; };
    n.ChatSessionActive = [] { return g_flags.ChatSessionActive; };
    n.SetChatSessionActive = [](bool active) { g_flags.ChatSessionActive = active; };
    n.OwnListings = [] { return QList<OwnListing>(); };
    // Counts over the installed `OwnListings` hook: three listings with two active give 2, and the
    // default empty list gives 0.
    n.ActiveAdCount = [] {
        int16_t count = 0;
        for (const OwnListing& listing : serverNeighbours().OwnListings())
            if (listing.Active)
                ++count;
        return count;
    };
    n.AddSearchResultRow = [](const OwnListing& hit) { serverNeighbours().Shown.Rows.append(hit); };
    n.AddResultContact = [](const ResultContact& contact) {
        serverNeighbours().Shown.Contacts.append(contact);
    };
    // Leaves `AutoRows` and `AutoContacts` alone; they keep growing until a reset.
    n.ClearSearchResults = [] {
        auto& shown = serverNeighbours().Shown;
        shown.Rows.clear();
        shown.Contacts.clear();
        shown.Message.clear();
    };
    n.SetResultsMessage = [](const QString& text) { serverNeighbours().Shown.Message = text; };
    n.AddAutoResult = [](const OwnListing& hit, const ResultContact& contact) {
        auto& shown = serverNeighbours().Shown;
        shown.AutoRows.append(hit);
        shown.AutoContacts.append(contact);
    };
    n.AutomatedDownload = [] {};
    n.PlayBanner = [](const QString&) {};
    n.FrameWindow = []() -> QWidget* { return nullptr; };
    n.RunSignUp = [] {};
    n.ShowOnlineMode = [](bool) {};
    n.EndProgram = [] {
        // Leave every event loop; main() then runs the normal shutdown.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    };
    return n;
}

ServerNeighbours g_neighbours = makeDefaults();

} // namespace

ServerNeighbours& serverNeighbours()
{
    return g_neighbours;
}

void resetServerNeighbours()
{
    // Assigns in place, so references already handed out stay valid, but installed hooks and kept
    // results are gone.
    g_neighbours = makeDefaults();
}
