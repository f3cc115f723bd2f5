// Registration of the one application state.
#include "view/EcgAppState.h"

namespace
{
CEcgAppState* g_state = nullptr;
}

CEcgAppState::CEcgAppState()
{
    g_state = this;
}

CEcgAppState::~CEcgAppState()
{
    if (g_state == this)
        g_state = nullptr;
}

CEcgAppState* GetAppState()
{
    return g_state;
}
