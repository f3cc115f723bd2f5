// Fixture: the application started under the display-less host with its real ECG view, and the
// scripted dialog backend acting as the user.
#pragma once

#include "app/EcgApp.h"
#include "app/EcgAppView.h"
#include "app/MainFrm.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ScriptedFrameHost.h"
#include "support/TempHome.h"

#include <memory>

namespace apptest
{

// A new application started on the host; its active view, nullptr when the start failed.
inline CEcgAppView* StartApp(std::unique_ptr<CEcgApp>& app, ui::ScriptedFrameHost& host)
{
    app = std::make_unique<CEcgApp>();
    app->SetFrameHost(&host);
    if (!app->InitInstance())
        return nullptr;
    ui::CMDIChildWnd* c = app->m_pMainFrame->MDIGetActive();
    return c ? dynamic_cast<CEcgAppView*>(c->GetActiveView()) : nullptr;
}

class AppViewTest : public mvtest::HomeTest
{
protected:
    void SetUp() override
    {
        mvtest::HomeTest::SetUp();
        ui::SetDialogBackend(&dialogs);
    }
    void TearDown() override
    {
        app.reset();
        ui::SetDialogBackend(nullptr);
        EXPECT_TRUE(dialogs.Unexpected().empty());
        EXPECT_TRUE(dialogs.Unconsumed().empty());
        mvtest::HomeTest::TearDown();
    }
    // The active view after a start; nullptr when the start failed.
    CEcgAppView* Start() { return StartApp(app, host); }
    bool Command(unsigned id) { return app->m_pMainFrame->OnCommand(id); }

    ui::ScriptedFrameHost host;
    ui::ScriptedDialogs dialogs;
    std::unique_ptr<CEcgApp> app;
};

} // namespace apptest
