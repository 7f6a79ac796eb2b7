// SPDX-License-Identifier: MIT
// Where a saved picture goes without a dialog, and that a name given as UTF-8 text names the file
// the user typed on every system (on Windows a narrow path is read in the ANSI code page).
#include "picture_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Tests the choice of a pictures folder at two levels: a table of texts goes straight to the
// parser, while the tests on the fixture set real environment variables and make real folders
// before they ask for the result. The fixture starts each of them with an empty folder and cleared
// variables, and afterwards restores the variables and deletes the folder. The last test saves a
// picture there and lists the folder to see which name the file got.
struct UserDirCase {
    const char* name;
    const char* text;
    const char* expected; // with $HOME as /home/u; "" for none
};

TEST(UserDirFromText, ReadsTheLineOfTheKeyByTheFilesOwnRules)
{
    // The home folder is an argument, so these cases need no environment: "$HOME/Bilder" with
    // /home/u gives /home/u/Bilder. A refusal shows as an empty path. LongerKey begins with the
    // wanted key, so matching on the prefix alone would wrongly give /x.
    const UserDirCase cases[] = {
        {"HomeRelative", "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/home/u/Pictures"},
        {"Absolute", "XDG_PICTURES_DIR=\"/data/pics\"", "/data/pics"},
        {"AmongOthers",
         "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n  XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         "/home/u/Bilder"},
        {"RelativeIsRefused", "XDG_PICTURES_DIR=\"Pictures\"\n", ""},
        {"Unclosed", "XDG_PICTURES_DIR=\"$HOME/Pictures\n", ""},
        {"LongerKey", "XDG_PICTURES_DIRS=\"/x\"\n", ""},
        {"Empty", "", ""},
    };
    for (const UserDirCase& c : cases) {
        EXPECT_EQ(UserDirFromText(c.text, "XDG_PICTURES_DIR", "/home/u"), fs::path(c.expected))
            << c.name;
    }
}

// The environment of one case, put back afterwards.
class EnvironmentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A folder of the test's own: ctest runs the tests at once.
        root_ = fs::temp_directory_path() /
                (std::string("burning-ship-") +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Leftovers of a run that was cut short would break the test that expects exactly one file
        // here.
        fs::remove_all(root_);
        fs::create_directories(root_);
        for (const char* name : {"XDG_PICTURES_DIR", "XDG_CONFIG_HOME", "HOME", "USERPROFILE"}) {
            const char* value = std::getenv(name); // NOLINT(concurrency-mt-unsafe)
            // Null is kept as nullopt so that TearDown can tell an unset variable from a set one.
            // The value is copied before Unset, which may invalidate the pointer from getenv.
            saved_.emplace_back(name, value == nullptr ? std::nullopt
                                                       : std::optional<std::string>(value));
            Unset(name);
        }
        // This folder is not created, so no user-dirs.dirs is found until a test points the
        // variable elsewhere.
        Set("XDG_CONFIG_HOME", (root_ / "no-config").string());
    }
    void TearDown() override
    {
        for (const auto& [name, value] : saved_) {
            if (value) {
                Set(name, *value);
            } else {
                Unset(name);
            }
        }
        fs::remove_all(root_);
    }

    static void Set(const std::string& name, const std::string& value)
    {
#ifdef _WIN32
        _putenv_s(name.c_str(), value.c_str());
#else
        // The 1 allows overwriting; without it the second Set of XDG_PICTURES_DIR below would
        // change nothing.
        setenv(name.c_str(), value.c_str(), 1); // NOLINT(concurrency-mt-unsafe)
#endif
    }
    static void Unset(const std::string& name)
    {
#ifdef _WIN32
        // On Windows an empty value removes the variable.
        _putenv_s(name.c_str(), "");
#else
        unsetenv(name.c_str());                 // NOLINT(concurrency-mt-unsafe)
#endif
    }

    fs::path Folder(const char* name) const
    {
        const fs::path folder = root_ / name;
        fs::create_directories(folder);
        return folder;
    }

    fs::path root_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Climbs from the weakest source to the strongest without clearing the earlier ones, so each step
// also proves precedence over those before it. Reordering the steps would lose that.
TEST_F(EnvironmentTest, PicturesFolderFallsBackInOrder)
{
    EXPECT_EQ(PicturesFolder(), fs::path("."));
    const fs::path profile = Folder("profile");
    Set("USERPROFILE", profile.string());
    EXPECT_EQ(PicturesFolder(), profile) << "a profile without Pictures";
    const fs::path profilePictures = Folder("profile/Pictures");
    EXPECT_EQ(PicturesFolder(), profilePictures);
    const fs::path home = Folder("home");
    Set("HOME", home.string());
    // This home has no Pictures folder, yet it wins over the profile's existing one.
    EXPECT_EQ(PicturesFolder(), home);
    const fs::path config = Folder("config");
    Set("XDG_CONFIG_HOME", config.string());
    const fs::path bilder = Folder("home/Bilder");
    // The temporary stream closes at the end of the statement, so the line is on disk before
    // PicturesFolder looks for it.
    std::ofstream(config / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    EXPECT_EQ(PicturesFolder(), bilder);
    const fs::path chosen = Folder("chosen");
    Set("XDG_PICTURES_DIR", chosen.string());
    EXPECT_EQ(PicturesFolder(), chosen);
    Set("XDG_PICTURES_DIR", (root_ / "missing").string());
    EXPECT_EQ(PicturesFolder(), bilder) << "a folder that does not exist is passed over";
}

TEST_F(EnvironmentTest, AUtf8NameIsTheFileOfThatName)
{
    // "Schiff-ä-船.png" as UTF-8 bytes.
    const std::string name = "Schiff-\xC3\xA4-\xE8\x88\xB9.png";
    const fs::path path = root_ / PathOfText(name);
    const toolkit::PixelImage picture{2, 1, {0xFF0000U, 0x000000U}};
    SavePicture(path, picture, fractal::ButtonView(), 864, 687);
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(root_)) {
        names.push_back(TextOfPath(entry.path().filename()));
    }
    // Comparing the whole list catches a misspelt name as well as a second file left beside the
    // picture.
    EXPECT_EQ(names, std::vector<std::string>{name});
    EXPECT_EQ(TextOfPath(path.filename()), name);
}

} // namespace
