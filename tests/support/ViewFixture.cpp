// The view every view test uses, and the application it runs in.
#include "ViewFixture.h"

namespace viewtest
{

TestView::TestView() : m_steady(std::chrono::steady_clock::now())
{
    SetWall(mv::DateTime{2024, 3, 2, 14, 5, 9});
}

std::time_t TestView::WallNow() const
{
    return m_wall + std::time_t(m_wallMs / 1000);
}

void TestView::Pause(int milliseconds)
{
    pauses.push_back(milliseconds);
    if (onPause)
        onPause(milliseconds);
}

void TestView::FrameSetEcgViewMode(bool on)
{
    calls.push_back(std::string("EcgViewMode ") + (on ? "1" : "0"));
}

void TestView::FrameSetHeartRateViewMode(bool on)
{
    calls.push_back(std::string("HeartRateViewMode ") + (on ? "1" : "0"));
}

void TestView::OnPrintScreen()
{
    calls.push_back("PrintScreen");
    if (realPrintScreen)
        CEcgView::OnPrintScreen();
}

void TestView::SetWall(const mv::DateTime& local)
{
    SetWall(local.ToTime());
}

void TestView::SetWall(std::time_t moment)
{
    m_wall = moment;
    m_wallMs = 0;
}

void TestView::Advance(std::chrono::milliseconds d)
{
    m_wallMs += d.count();
    m_steady += d;
}

void ViewFixture::SetUp()
{
    HomeTest::SetUp();
    app = std::make_unique<ui::CWinApp>("Mirovanta-Ecg");
    app->SetRegistryKey("Talvo-Telemedicine");
    state = std::make_unique<CEcgAppState>();
    ui::SetTimerBackend(&timers);
}

void ViewFixture::TearDown()
{
    ui::SetTimerBackend(nullptr);
    state.reset();
    app.reset();
    HomeTest::TearDown();
}

} // namespace viewtest
