// The busy display of long work: a window with the step reached and, where the work can stop, a Cancel.
// Routed to a backend: wx in the program, a recording backend in tests; without one nothing is shown.
#pragma once

#include <string>
#include <vector>

namespace ui
{

class ProgressBackend
{
public:
    virtual ~ProgressBackend() = default;
    // canCancel: the work stops when a Step answers false, so the display may offer a Cancel.
    virtual void Begin(const std::string& title, bool canCancel) = 0;
    // The step reached; false once the user asked to cancel.
    virtual bool Step(const std::string& text) = 0;
    virtual void End() = 0;
    // Runs the window's events (painting, timers, Cancel) for about the milliseconds while other work
    // goes on elsewhere; false when the backend has no event loop of its own to run.
    virtual bool Idle(int milliseconds)
    {
        (void)milliseconds;
        return false;
    }
};

void SetProgressBackend(ProgressBackend* backend);
ProgressBackend* GetProgressBackend();

// Test backend: keeps what was shown, one line per call ("begin <title>", "begin! <title>" for a
// cancellable one, "step <text>", "end"); cancelAtStep makes that step (1 = first) and all later ones
// answer false.
class ScriptedProgress : public ProgressBackend
{
public:
    void Begin(const std::string& title, bool canCancel) override
    {
        shown.push_back((canCancel ? "begin! " : "begin ") + title);
    }
    bool Step(const std::string& text) override
    {
        shown.push_back("step " + text);
        return cancelAtStep <= 0 || ++steps < cancelAtStep;
    }
    void End() override { shown.push_back("end"); }

    std::vector<std::string> shown;
    int cancelAtStep = 0;
    int steps = 0;
};

} // namespace ui
