// The MDI child frame of one ECG view: its place in the main frame and its tool-tip captions.
#pragma once

#include "platform/ui/Frame.h"

#include <optional>

class CChildFrame : public ui::CMDIChildWnd
{
public:
    CChildFrame();

    bool PreCreateWindow(ui::CREATESTRUCT& cs) override;
    void OnSize(int cx, int cy) override;
    bool OnToolTipText(unsigned id, std::string& text) override;

    // "Start ECG"/"Stop ECG" for 32773, "Record ECG"/"Stop Recording ECG" for 32776; false for others.
    bool GetCommandCaption(unsigned id, std::string& text) const;

    // Where a child of the device goes in a main frame of the given client size; nothing when a size
    // would be negative.
    static std::optional<ui::Rect> Layout(bool multiView, int deviceIndex, ui::Size client);

    int m_nDeviceIndex = 0;
};
