// A view under the scripted backends, with its own settings and, on request, a stored recording shown.
#pragma once

#include "platform/ui/Dialog.h"
#include "platform/ui/Timer.h"
#include "platform/ui/WinApp.h"
#include "support/TempHome.h"
#include "view/EcgAppState.h"
#include "view/EcgView.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace viewtest
{

// Records what the view tells the frame and the application, and which outside handlers ran.
class TestView : public CEcgView
{
public:
    std::vector<std::string> calls;

    void FrameSetEcgViewMode(bool on) override
    {
        calls.push_back(std::string("EcgViewMode ") + (on ? "1" : "0"));
    }
    void FrameSetHeartRateViewMode(bool on) override
    {
        calls.push_back(std::string("HeartRateViewMode ") + (on ? "1" : "0"));
    }
    void AppOpenSecondView() override { calls.push_back("OpenSecondView"); }
    void AppActivateSecondView() override { calls.push_back("ActivateSecondView"); }
    void AppOpenThirdView() override { calls.push_back("OpenThirdView"); }
    void AppActivateThirdView() override { calls.push_back("ActivateThirdView"); }
    void AppActivateEcgView() override { calls.push_back("ActivateEcgView"); }
    void OnSelectPatient() override { calls.push_back("SelectPatient"); }
    void OnSaveAsPdf() override { calls.push_back("SaveAsPdf"); }
    void OnPrintScreen() override { calls.push_back("PrintScreen"); }
    void OpenCommandLineDicom() override { calls.push_back("OpenCommandLineDicom"); }
};

// One record of a fixture recording: a sample (code 0) unless a code is given.
struct FixtureRecord
{
    int index;
    int code;
    int value;
};

class ViewTest : public mvtest::HomeTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A view of the device index set in the application state.
    std::unique_ptr<TestView> MakeView();
    // A recording of count records, samples everywhere except at the given records.
    std::filesystem::path MakeRecording(int count, const std::vector<FixtureRecord>& special = {});
    // Opens the file in the view as the repository's open does, and shows its first page.
    void ShowRecording(TestView& view, const std::filesystem::path& file);

    // The state an update handler gives a command.
    static ui::CCmdUI Update(CEcgView& view, unsigned id);

    int SettingInt(const std::string& section, const std::string& entry, int def = -999);

    std::unique_ptr<ui::CWinApp> app;
    std::unique_ptr<CEcgAppState> state;
    ui::ScriptedTimers timers;
    ui::ScriptedDialogs dialogs;
    int fileCounter = 0;
};

} // namespace viewtest
