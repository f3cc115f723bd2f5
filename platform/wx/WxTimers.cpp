// wxTimer per (window, id); notifications call the window's OnTimer.
#include "platform/wx/WxTimers.h"

#include <wx/app.h>

namespace uiwx
{

WxTimers::~WxTimers()
{
    for (auto& [key, timer] : m_timers)
        timer->Stop();
}

void WxTimers::Start(ui::CWnd* wnd, unsigned id, unsigned elapse)
{
    auto& slot = m_timers[{wnd, id}];
    if (slot)
        slot->Stop();
    else
        slot = std::make_unique<Timer>(wnd, id);
    slot->Start(int(elapse ? elapse : 1));
}

void WxTimers::Stop(ui::CWnd* wnd, unsigned id)
{
    auto it = m_timers.find({wnd, id});
    if (it == m_timers.end())
        return;
    it->second->Stop();
    Bury(std::move(it->second));
    m_timers.erase(it);
}

void WxTimers::Bury(std::unique_ptr<Timer> timer)
{
    m_stopped.push_back(std::move(timer));
    if (m_stopped.size() == 1 && wxTheApp)
        wxTheApp->CallAfter([this] { m_stopped.clear(); });
}

} // namespace uiwx
