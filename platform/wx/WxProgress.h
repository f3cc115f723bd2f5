// The busy display on wxWidgets: a progress window with the step and Cancel for work that can stop,
// the busy cursor for work that cannot.
#pragma once

#include "platform/ui/Progress.h"

#include <chrono>
#include <memory>
#include <string>

class wxProgressDialog;
class wxBusyCursorSuspender;

namespace uiwx
{

class WxProgress : public ui::ProgressBackend
{
public:
    WxProgress();
    ~WxProgress() override;
    void Begin(const std::string& title, bool canCancel) override;
    bool Step(const std::string& text) override;
    void End() override;
    bool Idle(int milliseconds) override;
    // As Cancel in the window: the work's next step is told to stop.
    void Cancel() { m_cancelled = true; }

private:
    std::unique_ptr<wxProgressDialog> m_dialog;
    // The arrow over the window, so Cancel can be aimed at while the program is busy.
    std::unique_ptr<wxBusyCursorSuspender> m_arrow;
    bool m_busyCursor = false;
    bool m_cancelled = false;
    std::string m_text;
    std::chrono::steady_clock::time_point m_shown;
};

} // namespace uiwx
