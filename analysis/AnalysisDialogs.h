// The three dialogs that set the parameters of the long-term beat analysis: ECG Analysis (174), Edit
// Template (181) and Interval Analysis Options (196). They read and write no setting themselves.
#pragma once

#include "platform/ui/Dialog.h"

class CDlgAnalysis : public ui::CDialog
{
public:
    CDlgAnalysis();
    explicit CDlgAnalysis(const ui::DialogResource& resource);

    bool OnInitDialog() override;
    void DoDataExchange(ui::CDataExchange* pDX) override;
    void OnOK() override;

    void OnDeltaposMaxDeviation(int delta);
    void OnDeltaposBlankingTime(int delta);
    void OnDeltaposDetectionLimit(int delta);
    void OnDeltaposHrAveraging(int delta);
    void OnDeltaposSpeedAveraging(int delta);
    void OnClassification();

    bool m_bRrAnalysisEquine = false;
    bool m_bCalculateFecg = false;
    bool m_bDetectNegative = false;
    bool m_bClassification = false;
    int m_nMaxDeviation = 30;  // percent
    int m_nBlankingTime = 4;   // ms
    int m_nCoupletLimit = 0;   // ms
    int m_nDetectionLimit = 0; // microvolts
    int m_nHrAveraging = 1;    // beats
    int m_nSpeedAveraging = 1; // samples
    int* m_pEcgMode = nullptr; // the caller's ECG mode
    int m_nChannel = 1;        // index of the checked channel radio: 1 is "Einthoven II"

private:
    void Show(int id, int value);
    void EnableChannelControls(bool enable);
};

class DlgEditTemplate : public ui::CDialog
{
public:
    DlgEditTemplate();
    explicit DlgEditTemplate(const ui::DialogResource& resource);

    void DoDataExchange(ui::CDataExchange* pDX) override;
    void OnOK() override;

    // 0 .. 5 in the order of the beat codes 1, 5, 8, 10, 6 and 13.
    int m_nClass = 0;
    static int CodeOf(int classIndex);
};

class CDlgRhythm : public ui::CDialog
{
public:
    CDlgRhythm();
    explicit CDlgRhythm(const ui::DialogResource& resource);

    bool OnInitDialog() override;
    void DoDataExchange(ui::CDataExchange* pDX) override;

    void OnDeltaposMaxPause(int delta);
    void OnDeltaposMaxHeartRate(int delta);

    int m_nMode = 0; // 0 pauses, 1 tachycardia
    int m_nMaxHeartRate = 150;
    int m_nMaxPause = 4;
};
