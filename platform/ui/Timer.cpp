// Window timers and the scripted timer backend.
#include "platform/ui/Timer.h"

namespace ui
{

namespace
{

// Keeps each window's timers in its own map and passes starts and stops to the backend in force,
// or to one that ignores them. KillTimer goes by the entry in that map, and destroying a window
// stops the timers it still holds.
class NullTimers : public TimerBackend
{
public:
    void Start(CWnd*, unsigned, unsigned) override {}
    void Stop(CWnd*, unsigned) override {}
};

NullTimers g_null;
TimerBackend* g_backend = nullptr;

} // namespace

void SetTimerBackend(TimerBackend* backend)
{
    g_backend = backend;
}

TimerBackend* GetTimerBackend()
{
    return g_backend ? g_backend : &g_null;
}

CWnd::~CWnd()
{
    for (const auto& [id, elapse] : m_timers)
        GetTimerBackend()->Stop(this, id);
}

unsigned CWnd::SetTimer(unsigned id, unsigned elapse)
{
    if (id == 0)
        return 0;
    m_timers[id] = elapse;
    GetTimerBackend()->Start(this, id, elapse);
    return id;
}

bool CWnd::KillTimer(unsigned id)
{
    if (!m_timers.erase(id))
        return false;
    GetTimerBackend()->Stop(this, id);
    return true;
}

unsigned CWnd::TimerElapse(unsigned id) const
{
    auto it = m_timers.find(id);
    // 0 is also the answer for a timer set with an elapse of 0; HasTimer tells the two apart.
    return it == m_timers.end() ? 0 : it->second;
}

bool ScriptedTimers::Fire(CWnd* wnd, unsigned id)
{
    if (!IsRunning(wnd, id))
        return false;
    wnd->OnTimer(id);
    return true;
}

} // namespace ui
