/*
 * Keeps one SearchState; a reset overwrites it in place with defaults.
 */
#include "search/SearchGlobals.h"

namespace {
SearchState g_state;
}

SearchState& searchState()
{
    return g_state;
}

void resetSearchState()
{
    g_state = SearchState();
}
