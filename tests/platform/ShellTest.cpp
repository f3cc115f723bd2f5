// The shell layer: only https URLs are opened, by the opener of the settings, with an argument vector.
#include "platform/Shell.h"
#include "platform/Profile.h"
#include "platform/ui/WinApp.h"
#include "support/TempHome.h"

#include <chrono>
#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;

namespace
{

// Replaces the program that opens URLs with a small script that records its arguments, so a test
// can see what was started and with what. OpenUrl takes the opener from the settings or from its
// second argument. The script runs as a separate process, so tests wait for its record instead of
// reading it at once.
class ShellTest : public mvtest::HomeTest
{
protected:
    void SetUp() override
    {
        mvtest::HomeTest::SetUp();
        record = home->Root() / "opened.txt";
        opener = home->Root() / "opener";
        // Writes each argument on a line of its own: what the program was given, untouched by a shell.
        mvtest::WriteFile(opener, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                                      record.string() + ".tmp' && mv '" + record.string() + ".tmp' '" +
                                      record.string() + "'\n");
        ::chmod(opener.c_str(), 0700);
    }
    std::string WaitForRecord()
    {
        // The script renames its finished .tmp file to the record, so once the record exists it is
        // complete. The deadline keeps a failed start from hanging the test.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!fs::exists(record) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return fs::exists(record) ? mvtest::ReadFile(record) : std::string("(nothing)");
    }
    fs::path record;
    fs::path opener;
};

} // namespace

TEST(ShellUrl, OnlyHttpsWithAHost)
{
    // The scheme may be in any case, but a host must follow it, and blanks, line breaks or a
    // leading dash are refused.
    const struct
    {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://www.example.org/", true},
        {"HTTPS://example.org/a?b=c&d=e", true},
        {"http://example.org/", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https:///path", false},
        {"https://exa mple.org", false},
        {"https://example.org/\n--help", false},
        {"-https://example.org", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mv::shell::IsAllowedUrl(c.url), c.allowed) << c.url;
}

TEST_F(ShellTest, TheOpenerOfTheSettingsGetsTheUrlAsOneArgument)
{
    ui::CWinApp app("Mirovanta-Ecg");
    app.SetRegistryKey("Talvo-Telemedicine");
    // OpenUrl gets only the URL below, so the opener has to be in the settings first.
    app.WriteProfileString(mv::shell::kOpenerSection, mv::shell::kOpenerEntry, opener.string());
    // A shell would act on the ";", "&" and "$(id)" in this URL.
    const std::string url = "https://example.org/case?id=1;touch%20x&b=$(id)";
    ASSERT_TRUE(mv::shell::OpenUrl(url));
    // The script ends each argument with a line feed, so a split URL would show as several lines.
    EXPECT_EQ(WaitForRecord(), url + "\n");
}

TEST_F(ShellTest, RefusedUrlsAndMissingOpenersStartNothing)
{
    // The opener exists here, so the URL alone causes the refusal.
    EXPECT_FALSE(mv::shell::OpenUrl("http://example.org/", opener.string()));
    EXPECT_FALSE(mv::shell::OpenUrl("https://example.org/", (home->Root() / "no-such-opener").string()));
    EXPECT_FALSE(mv::shell::StartProgram({}));
    // An absence cannot be waited for, so a wrongly started opener gets 200 ms to leave its
    // record.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(fs::exists(record));
}
