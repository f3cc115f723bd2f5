// Test fixture: a private HOME with its own XDG folders and settings, removed afterwards.
#pragma once

#include "platform/ui/MessageBox.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mvtest
{

// Makes a fresh folder under the system temporary folder and points HOME, XDG_CONFIG_HOME,
// XDG_DATA_HOME, XDG_STATE_HOME and TMPDIR into it; ALLUSERSPROFILE is unset. Restores all on exit.
class TempHome
{
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::filesystem::path& Root() const { return m_root; }
    std::filesystem::path ConfigFile() const;

private:
    std::filesystem::path m_root;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// Fixture with a TempHome and the scripted message-box backend; fails the test on a box
// that no expectation was queued for, or an expectation left over.
class HomeTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<TempHome> home;
    ui::ScriptedMessageBoxes boxes;
};

std::string ReadFile(const std::filesystem::path& file);
void WriteFile(const std::filesystem::path& file, const std::string& data);

} // namespace mvtest
