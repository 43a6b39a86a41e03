#include "server/ServerNeighbours.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {

ServerNeighbours makeDefaults()
{
    ServerNeighbours n;
    n.RestartListener = [] {};
    n.EnsureReachable = [] { return serverNeighbours().PortTestPassed; };
    n.CancelAllTransfers = [] {};
    n.CountActiveTransfers = [] { return int16_t{0}; };
    n.ReleaseListener = [] {};
    n.AddSearchResultRow = [](const OwnListing& hit) { serverNeighbours().Shown.Rows.append(hit); };
    n.AddResultContact = [](const ResultContact& contact) {
        serverNeighbours().Shown.Contacts.append(contact);
    };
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
    g_neighbours = makeDefaults();
}
