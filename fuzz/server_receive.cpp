// The marketplace server's replies, through the receive pump and its state machine: the
// first byte picks the state the link is in, the second a few flags, and the rest arrives
// in chunks of the lengths the input gives (or floods), each drained as the protocol timer
// would.

#include "FuzzSupport.h"
#include "server/RequestQueue.h"
#include "server/ServerGlobals.h"
#include "server/ServerLink.h"
#include "server/ServerNeighbours.h"

#include <iterator>

namespace {

constexpr int16_t kStates[] = {
    StateOffline,           StateConnecting,    StateConnected,     StateAwaitingChallenge,
    StateChallengeReceived, StateHelloAccepted, StateReady,         StateSearching,
    StatePosting,           StateRemoving,      StateSayingGoodbye, StateNameTaken,
    StateUpdatingUser,      StateAutoSearching, StateLoginRefused,
};

// A server may hold the link to at most this much unread text (the link's own bound).
constexpr qsizetype kHeldBound = 4 * 1024 * 1024;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::beginRun();
    ResetServerLink();
    RequestQueue::ResetRequestQueue();
    resetServerGlobals();
    resetServerNeighbours();
    serverNeighbours().EndProgram = [] {};

    fuzz::Input input(data, size);
    auto& g = serverGlobals();
    g.ServerState = kStates[input.byte() % std::size(kStates)];
    const uint8_t flags = input.byte();
    g.UnattendedLogin = flags & 1;
    g.WorkingOnline = flags & 2;
    g.OwnAddress = QStringLiteral("10.0.0.1");
    if (flags & 4) // a search whose header has been read already
        g.ExpectedResults = int16_t(input.byte());
    const int lengthShift = (flags >> 3) & 7;

    while (!input.atEnd()) {
        BufferServerData(input.arrival(lengthShift));
        DrainServerData();
        const qsizetype held = g.ServerReceiveBufferA.size() + g.ServerReceiveBufferB.size() +
                               g.ServerWorkBuffer.size();
        FUZZ_CHECK(held <= kHeldBound);
        FUZZ_CHECK(g.ReceivedResults >= 0);
        FUZZ_CHECK(g.IdleInterval >= 0);
    }
    const auto& shown = serverNeighbours().Shown;
    FUZZ_CHECK(shown.Rows.size() <= g.ReceivedResults + 1);
    return 0;
}
