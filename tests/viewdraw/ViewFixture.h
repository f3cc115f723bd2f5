// Fixture of the drawing tests: the view fixture with print dialogs and a fixed screen, .ecg builders.
#pragma once

#include "platform/ui/Print.h"
#include "recording/Fclass.h"
#include "support/ViewFixture.h"
#include "view/EcgView.h"

#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <vector>

namespace viewtest
{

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

// The view fixture with the print dialogs scripted and a fixed screen size; the fixture keeps the view
// it makes until the test ends, its wall clock on a Tuesday, and its screen print runs for real.
class ViewTest : public ViewFixture
{
protected:
    static constexpr std::time_t kTuesday = 1709630000; // 2024-03-05

    void SetUp() override
    {
        ViewFixture::SetUp();
        ui::SetPrintDialogBackend(&printDialogs);
        CEcgView::SetScreenSizeProvider([] { return std::pair<int, int>(1920, 1040); });
    }
    void TearDown() override
    {
        view.reset();
        ui::SetPrintDialogBackend(nullptr);
        CEcgView::SetScreenSizeProvider(nullptr);
        ViewFixture::TearDown();
    }

    TestView& MakeView()
    {
        view = ViewFixture::MakeView();
        view->SetWall(kTuesday);
        view->realPrintScreen = true;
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

    ui::ScriptedPrintDialogs printDialogs;
    std::unique_ptr<TestView> view;
};

} // namespace viewtest
