// Test fixture of the drawing tests: the application state, a view with a fixed clock, .ecg builders.
#pragma once

#include "platform/ui/Print.h"
#include "platform/ui/Timer.h"
#include "platform/ui/WinApp.h"
#include "recording/Fclass.h"
#include "support/TempHome.h"
#include "view/EcgAppState.h"
#include "view/EcgView.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace viewtest
{

// A view whose wall clock stands at a fixed moment.
class TestView : public CEcgView
{
public:
    std::time_t now = 1709630000; // 2024-03-05, a Tuesday
    std::time_t WallNow() const override { return now; }
    void Pause(int) override {}
};

// A sample record: channel 1 is lead II, channel 2 lead I, channel 3 lead III.
inline EcgRecord Sample(float ii, float i = 0, float iii = 0, int16_t code = 0, uint16_t value = 0)
{
    EcgRecord r;
    r.SetChannel(0, ii);
    r.SetChannel(1, i);
    r.SetChannel(2, iii);
    r.code = code;
    r.value = value;
    return r;
}

inline EcgRecord Mark(int16_t code, uint16_t value = 0)
{
    EcgRecord r;
    r.code = code;
    r.value = value;
    return r;
}

class ViewTest : public mvtest::HomeTest
{
protected:
    void SetUp() override
    {
        mvtest::HomeTest::SetUp();
        state = std::make_unique<CEcgAppState>();
        app = std::make_unique<ui::CWinApp>("Mirovanta-Ecg");
        app->SetRegistryKey("Talvo-Telemedicine");
        ui::SetTimerBackend(&timers);
        ui::SetPrintDialogBackend(&printDialogs);
        CEcgView::SetScreenSizeProvider([] { return std::pair<int, int>(1920, 1040); });
    }
    void TearDown() override
    {
        view.reset();
        ui::SetPrintDialogBackend(nullptr);
        ui::SetTimerBackend(nullptr);
        CEcgView::SetScreenSizeProvider(nullptr);
        app.reset();
        state.reset();
        mvtest::HomeTest::TearDown();
    }

    TestView& MakeView()
    {
        view = std::make_unique<TestView>();
        return *view;
    }

    // Writes a recording of the records with a patient and owner; the name carries the recording time.
    std::filesystem::path WriteRecording(const std::vector<EcgRecord>& records,
                                         const std::string& name = "Bello_0001_00001_20240305_101112.ecg")
    {
        std::filesystem::path path = home->Root() / name;
        Fclass f;
        EXPECT_EQ(f.Create(path), 1);
        std::strcpy(f.GetPatientInfo().pname, "Bello");
        std::strcpy(f.GetPatientInfo().olastname, "Miller");
        EXPECT_EQ(f.WriteHeader(true), 1);
        f.GetComments()[0].number = 1;
        f.GetComments()[1].number = 1;
        std::strcpy(f.GetComments()[1].text, "Patient moved");
        EXPECT_TRUE(f.AppendRecords(records.data(), records.size()));
        EXPECT_TRUE(f.FinishCreate());
        return path;
    }

    std::unique_ptr<CEcgAppState> state;
    std::unique_ptr<ui::CWinApp> app;
    ui::ScriptedTimers timers;
    ui::ScriptedPrintDialogs printDialogs;
    std::unique_ptr<TestView> view;
};

} // namespace viewtest
