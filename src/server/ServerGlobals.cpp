/*
 * Holds the server link's one shared state, reset in place.
 */
#include "server/ServerGlobals.h"

namespace {
ServerGlobals g_server;
}

ServerGlobals& serverGlobals()
{
    return g_server;
}

void resetServerGlobals()
{
    g_server = ServerGlobals{};
}
