// Timers by id, owned by the window that set them; a backend makes them fire.
#pragma once

#include <map>
#include <utility>

namespace ui
{

class CWnd;

class TimerBackend
{
public:
    virtual ~TimerBackend() = default;
    // Starts or restarts the timer (window, id) every elapse milliseconds.
    virtual void Start(CWnd* wnd, unsigned id, unsigned elapse) = 0;
    virtual void Stop(CWnd* wnd, unsigned id) = 0;
};

// The backend in force; nullptr restores the default, under which timers never fire.
void SetTimerBackend(TimerBackend* backend);
TimerBackend* GetTimerBackend();

// Base of the windows of the program that own timers.
class CWnd
{
public:
    CWnd() = default;
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // Returns the id, as the program's callers expect; 0 when id is 0.
    unsigned SetTimer(unsigned id, unsigned elapse);
    bool KillTimer(unsigned id);
    bool HasTimer(unsigned id) const { return m_timers.count(id) != 0; }
    unsigned TimerElapse(unsigned id) const;

    virtual void OnTimer(unsigned /*id*/) {}

private:
    std::map<unsigned, unsigned> m_timers;
};

// Test backend: records the running timers; Fire calls the window as the backend's clock would.
class ScriptedTimers : public TimerBackend
{
public:
    void Start(CWnd* wnd, unsigned id, unsigned elapse) override { m_running[{wnd, id}] = elapse; }
    void Stop(CWnd* wnd, unsigned id) override { m_running.erase({wnd, id}); }
    bool IsRunning(CWnd* wnd, unsigned id) const { return m_running.count({wnd, id}) != 0; }
    // false when the timer is not running.
    bool Fire(CWnd* wnd, unsigned id);

private:
    std::map<std::pair<CWnd*, unsigned>, unsigned> m_running;
};

} // namespace ui
