// SPDX-License-Identifier: MIT
// The output file appears whole or not at all, and an existing one survives a failed write.
#include "output_file.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <array>
#include <set>
#include <string>

namespace {

const std::array<std::uint8_t, 4> kBytes{'p', 'n', 'g', '!'};

std::string Failure(OutputFile& file)
{
    try {
        file.Write(kBytes);
        file.Commit();
    } catch (const OutputError& error) {
        return error.what();
    }
    return {};
}

TEST(OutputFile, ShowsNothingUnderTheTargetNameUntilCommitted)
{
    ScratchFolder folder;
    const auto target = folder / "out.png";
    {
        OutputFile file = OutputFile::Beside(target);
        EXPECT_EQ(file.Temporary().parent_path(), folder.Path());
        file.Write(kBytes);
        EXPECT_FALSE(std::filesystem::exists(target));
        file.Commit();
    }
    EXPECT_EQ(ReadText(target), "png!");
    EXPECT_EQ(folder.Names(), std::set<std::string>{"out.png"}) << "no temporary file left";
}

TEST(OutputFile, ReplacesAnOldFileOnlyOnCommit)
{
    ScratchFolder folder;
    const auto target = folder / "out.png";
    WriteText(target, "old");
    {
        OutputFile abandoned = OutputFile::Beside(target);
        abandoned.Write(kBytes);
    }
    EXPECT_EQ(ReadText(target), "old");
    EXPECT_EQ(folder.Names(), std::set<std::string>{"out.png"});
    OutputFile file = OutputFile::Beside(target);
    file.Write(kBytes);
    file.Commit();
    EXPECT_EQ(ReadText(target), "png!");
}

// The disk is full: /dev/full stands in for the temporary file's descriptor.
TEST(OutputFile, FullDiskNamesTheTargetAndLeavesTheOldFileAndNoTemporary)
{
    ScratchFolder folder;
    const auto target = folder / "out.png";
    const auto temporary = folder / ".out.png.test";
    WriteText(target, "old");
    WriteText(temporary, "");
    const int fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    {
        OutputFile file(target, temporary, fd);
        const std::string message = Failure(file);
        EXPECT_NE(message.find(target.string()), std::string::npos) << message;
        EXPECT_NE(message.find("No space left on device"), std::string::npos) << message;
    }
    EXPECT_EQ(ReadText(target), "old");
    EXPECT_EQ(folder.Names(), std::set<std::string>{"out.png"});
}

TEST(OutputFile, RefusesATargetThatIsNotAFileOrAFolderThatTakesNone)
{
    ScratchFolder folder;
    const auto check = [](const std::filesystem::path& target, const std::string& says) {
        try {
            (void)OutputFile::Beside(target);
            ADD_FAILURE() << target << " taken";
        } catch (const OutputError& error) {
            EXPECT_NE(std::string(error.what()).find(says), std::string::npos) << error.what();
        }
    };
    check(folder.Path(), "it is there and not a file");
    check(folder / "missing" / "out.png", "No such file or directory");
    WriteText(folder / "plain", "");
    check(folder / "plain" / "out.png", "Not a directory");
    // Not even root may make files at the top of sysfs.
    check("/sys/burning-ship-render-test.png", "cannot create a file in \"/sys\"");
    EXPECT_EQ(folder.Names(), std::set<std::string>{"plain"});
}

} // namespace
