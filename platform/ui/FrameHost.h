// The window side of start-up: the main frame and the first view, provided by the toolkit backend.
#pragma once

namespace ui
{

class FrameHost
{
public:
    virtual ~FrameHost() = default;
    // Creates the main frame from its menu resource; false ends the start.
    virtual bool CreateMainFrame(int resourceId) = 0;
    virtual void ShowMainFrame(bool maximized) = 0;
    // Opens one ECG view in the main frame.
    virtual bool OpenEcgView() = 0;
};

} // namespace ui
