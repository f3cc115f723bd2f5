// A view under the scripted backends, with its own settings and, on request, a stored recording shown.
#pragma once

#include "platform/ui/Dialog.h"
#include "support/ViewFixture.h"
#include "view/EcgView.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace viewtest
{

// One record of a fixture recording: a sample (code 0) unless a code is given.
struct FixtureRecord
{
    int index;
    int code;
    int value;
};

// The view fixture with the dialogs scripted and the dialog resources found.
class ViewTest : public ViewFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A recording of count records, samples everywhere except at the given records.
    std::filesystem::path MakeRecording(int count, const std::vector<FixtureRecord>& special = {});
    // Opens the file in the view as the repository's open does, and shows its first page.
    void ShowRecording(TestView& view, const std::filesystem::path& file);

    // The state an update handler gives a command.
    static ui::CCmdUI Update(CEcgView& view, unsigned id);

    int SettingInt(const std::string& section, const std::string& entry, int def = -999);

    ui::ScriptedDialogs dialogs;
    int fileCounter = 0;
};

} // namespace viewtest
