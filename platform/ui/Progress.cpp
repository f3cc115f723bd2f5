// The busy display's backend.
#include "platform/ui/Progress.h"

namespace ui
{

namespace
{

ProgressBackend* g_backend = nullptr;

} // namespace

void SetProgressBackend(ProgressBackend* backend)
{
    g_backend = backend;
}

ProgressBackend* GetProgressBackend()
{
    return g_backend;
}

} // namespace ui
