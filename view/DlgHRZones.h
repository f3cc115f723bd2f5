// The Heart Rate Zones dialog: the four zone limits of the heart-rate display and the averaging
// counts of its curves.
#pragma once

#include "platform/ui/Dialog.h"

#include <string>

class DlgHRZones : public ui::CDialog
{
public:
    static constexpr int kAveragingMax = 200;

    explicit DlgHRZones(const ui::DialogResource& resource);

    bool OnInitDialog() override;
    void OnOK() override;

    void OnDeltaposHrAveraging(int delta);
    void OnDeltaposSpeedAveraging(int delta);

    // The first three characters of a zone edit as a number: its leading digits, 0 when there are none.
    static int ZoneValue(const std::string& text);

    int m_nHrAveraging = 1;
    int m_nSpeedAveraging = 1;
    int m_nZone[4] = {1, 1, 1, 1};
};
