// The ECG view as every view test sees it: clocks that stand still, pauses that do not sleep, the frame's
// and application's calls recorded, and the application with its settings under a private home and
// timers that fire only when a test fires them.
#pragma once

#include "platform/ui/Timer.h"
#include "platform/ui/WinApp.h"
#include "support/TempHome.h"
#include "view/EcgAppState.h"
#include "view/EcgView.h"

#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace viewtest
{

// A view whose wall and steady clocks stand still until the test moves them, whose pauses call a hook
// instead of sleeping, and which records what it tells the frame and the application and which outside
// handlers ran instead of running them.
class TestView : public CEcgView
{
public:
    TestView();

    std::time_t WallNow() const override;
    std::chrono::steady_clock::time_point SteadyNow() const override { return m_steady; }
    void Pause(int milliseconds) override;
    void ShowSystemInfo(const SystemInfoAnswers& answers) override { shown.push_back(answers); }

    void FrameSetEcgViewMode(bool on) override;
    void FrameSetHeartRateViewMode(bool on) override;
    void AppOpenSecondView() override { calls.push_back("OpenSecondView"); }
    void AppActivateSecondView() override { calls.push_back("ActivateSecondView"); }
    void AppOpenThirdView() override { calls.push_back("OpenThirdView"); }
    void AppActivateThirdView() override { calls.push_back("ActivateThirdView"); }
    void AppActivateEcgView() override { calls.push_back("ActivateEcgView"); }
    void OnSelectPatient() override { calls.push_back("SelectPatient"); }
    void OnSaveAsPdf() override { calls.push_back("SaveAsPdf"); }
    void OnPrintScreen() override;
    void OpenCommandLineDicom() override { calls.push_back("OpenCommandLineDicom"); }

    // The wall clock at a local time, or at a moment.
    void SetWall(const mv::DateTime& local);
    void SetWall(std::time_t moment);
    // Moves both clocks on.
    void Advance(std::chrono::milliseconds d);

    std::function<void(int)> onPause;
    std::vector<int> pauses;
    std::vector<SystemInfoAnswers> shown;
    std::vector<std::string> calls;
    // The screen print runs for real when set; otherwise it is only recorded.
    bool realPrintScreen = false;

private:
    std::time_t m_wall = 0;
    long long m_wallMs = 0;
    std::chrono::steady_clock::time_point m_steady;
};

// A private home with the application, its state and the scripted timers; each folder's fixture adds
// the backends and files its tests need.
class ViewFixture : public mvtest::HomeTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<TestView> MakeView() { return std::make_unique<TestView>(); }

    std::unique_ptr<ui::CWinApp> app;
    std::unique_ptr<CEcgAppState> state;
    ui::ScriptedTimers timers;
};

} // namespace viewtest
