// Known folders from the environment.
#include "platform/Paths.h"
#include "support/TempHome.h"

#include <cstdlib>
#include <sys/stat.h>

namespace fs = std::filesystem;
using mvtest::HomeTest;

// Resolves the known folders under a temporary home. Variables and files change between calls
// within a test, so the path functions must look them up anew each time instead of keeping an
// earlier result.
class PathsTest : public HomeTest
{
};

TEST_F(PathsTest, FoldersFollowTheXdgVariables)
{
    fs::path h = home->Root() / "home";
    EXPECT_EQ(mv::paths::Home(), h);
    EXPECT_EQ(mv::paths::CommonDocuments(), h / ".local" / "share");
    EXPECT_EQ(mv::paths::AllUsersProfile(), h / ".local" / "state");
    EXPECT_EQ(mv::paths::Temp(), home->Root() / "tmp");
    ::setenv("ALLUSERSPROFILE", "/srv/all", 1);
    // When set, this variable wins over the state folder below the home.
    EXPECT_EQ(mv::paths::AllUsersProfile(), fs::path("/srv/all"));
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(mv::paths::CommonDocuments(), h / ".local" / "share");
    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    // The XDG rules accept absolute paths only, so a relative value counts as unset.
    EXPECT_EQ(mv::paths::CommonDocuments(), h / ".local" / "share");
}

TEST_F(PathsTest, DesktopFromUserDirs)
{
    fs::path h = home->Root() / "home";
    EXPECT_EQ(mv::paths::Desktop(), h / "Desktop");
    mvtest::WriteFile(h / ".config" / "user-dirs.dirs", "# x\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    // The comment line is skipped, $HOME is replaced and the quotes are removed.
    EXPECT_EQ(mv::paths::Desktop(), h / "Schreibtisch");
}

TEST_F(PathsTest, ProgramFolderIsTheExecutablesFolder)
{
    fs::path folder = mv::paths::ProgramFolder();
    // Relies on the test executable being named platform_tests.
    EXPECT_TRUE(fs::exists(folder / "platform_tests"));
}

TEST_F(PathsTest, EnsureFolderMakesPrivateParents)
{
    fs::path deep = home->Root() / "a" / "b" / "c";
    ASSERT_TRUE(mv::paths::EnsureFolder(deep));
    EXPECT_TRUE(fs::is_directory(deep));
    struct stat st
    {
    };
    ASSERT_EQ(::stat(deep.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // A folder that already exists counts as success.
    EXPECT_TRUE(mv::paths::EnsureFolder(deep));
    mvtest::WriteFile(home->Root() / "file", "x");
    // A regular file stands where a parent folder is needed, so nothing can be made below it.
    EXPECT_FALSE(mv::paths::EnsureFolder(home->Root() / "file" / "sub"));
    EXPECT_FALSE(mv::paths::EnsureFolder(""));
}
