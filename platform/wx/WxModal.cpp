// Count of the windows that wait for the user in a loop of their own.
#include "platform/wx/WxModal.h"

namespace uiwx
{

namespace
{

// The GUI thread alone shows such windows.
int g_running = 0;

} // namespace

NativeModalScope::NativeModalScope()
{
    ++g_running;
}

NativeModalScope::~NativeModalScope()
{
    --g_running;
}

bool NativeModalScope::Running()
{
    return g_running > 0;
}

} // namespace uiwx
