// The wx application of a test binary whose dialogs the wx backend builds under the test display; without
// a display nothing starts and the tests skip themselves (WxEnvironment::started stays false).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/init.h>

namespace mvtest
{

// Registered once per binary: ::testing::AddGlobalTestEnvironment(new WxEnvironment("name")).
class WxEnvironment : public ::testing::Environment
{
public:
    explicit WxEnvironment(const std::string& name) : m_name(name) {}
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            return;
        m_argv[0] = m_name.data();
        wxApp::SetInstance(new wxApp());
        started = wxEntryStart(m_argc, m_argv) && wxTheApp->CallOnInit();
    }
    void TearDown() override
    {
        if (started)
            wxEntryCleanup();
    }
    static inline bool started = false;

private:
    std::string m_name;
    int m_argc = 1;
    char* m_argv[2] = {nullptr, nullptr};
};

// The dialog on screen with this caption; nullptr when there is none.
inline wxDialog* ShownDialog(const std::string& caption)
{
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<wxDialog*>(w); d && d->IsShown() && d->GetTitle().utf8_string() == caption)
            return d;
    return nullptr;
}

} // namespace mvtest
