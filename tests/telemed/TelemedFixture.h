// A private home with the program's settings, for the telemedicine tests.
#pragma once

#include "platform/ui/WinApp.h"
#include "support/TempHome.h"

#include <memory>

namespace telemedtest
{

class TelemedTest : public mvtest::HomeTest
{
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        app = std::make_unique<ui::CWinApp>("Mirovanta-Ecg");
        app->SetRegistryKey("Talvo-Telemedicine");
        app->WriteProfileString("Options", "ServicePasswordKey", "Kx7pQ2zM");
    }
    void TearDown() override
    {
        app.reset();
        HomeTest::TearDown();
    }
    std::unique_ptr<ui::CWinApp> app;
};

} // namespace telemedtest
