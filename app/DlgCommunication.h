// The communication dialogs: ECG General Settings (179, the System Settings command) and the two
// option dialogs 134 and 180 that no command opens.
#pragma once

#include "platform/ui/Dialog.h"

#include <string>

class CDlgGeneralOptions : public ui::CDialog
{
public:
    explicit CDlgGeneralOptions(const ui::DialogResource& resource);

    bool OnInitDialog() override;
    void OnOK() override;

    int m_nComMode = 0; // 0 serial, 1 IP network
    int m_nRetrieveConfig = 0;
    int m_nMobileService = 0;
    int m_nLanguage = 0;
    int m_nPowerFrequency = 0;
    std::string m_strServerIP;
    std::string m_strServerPort;
    std::string m_strLabel[7];

private:
    void EnableNetwork(bool enable);
};

class CDlgSystemOptions : public ui::CDialog
{
public:
    explicit CDlgSystemOptions(const ui::DialogResource& resource) : ui::CDialog(resource) {}

    bool OnInitDialog() override;
    void OnOK() override;

    int m_nGain = 1; // 1..4
    int m_nConvergence = 0;
    std::string m_strServerIP;
    std::string m_strServerPort;
    int m_nDevice = 0;
    std::string m_strLabel[7];
};

class CDlgSerialSystemOptions : public ui::CDialog
{
public:
    explicit CDlgSerialSystemOptions(const ui::DialogResource& resource);

    bool OnInitDialog() override;
    void OnOK() override;
    void OnDeltaposPort(int delta);

    int m_nGain = 1;
    int m_nConvergence = 0;
    int m_nComPort = 1;
    std::string m_strDeviceLabel;
    std::string m_strSecondText;
};

// The base port as the dialogs store it: the leading number of the text, "0" when there is none.
std::string PortText(const std::string& text);
