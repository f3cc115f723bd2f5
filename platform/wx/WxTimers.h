// Window timers on wxTimer.
#pragma once

#include "platform/ui/Timer.h"

#include <map>
#include <memory>
#include <vector>
#include <wx/timer.h>

namespace uiwx
{

class WxTimers : public ui::TimerBackend
{
public:
    ~WxTimers() override;
    void Start(ui::CWnd* wnd, unsigned id, unsigned elapse) override;
    void Stop(ui::CWnd* wnd, unsigned id) override;

private:
    class Timer : public wxTimer
    {
    public:
        Timer(ui::CWnd* wnd, unsigned id) : m_wnd(wnd), m_id(id) {}
        void Notify() override { m_wnd->OnTimer(m_id); }

    private:
        ui::CWnd* m_wnd;
        unsigned m_id;
    };
    void Bury(std::unique_ptr<Timer> timer);

    std::map<std::pair<ui::CWnd*, unsigned>, std::unique_ptr<Timer>> m_timers;
    // Stopped timers are freed later: a timer may be stopped from its own notification.
    std::vector<std::unique_ptr<Timer>> m_stopped;
};

} // namespace uiwx
