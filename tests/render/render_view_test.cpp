// SPDX-License-Identifier: MIT
// The render of any view, run as a command: its pictures at odd and even sizes against the tests'
// own model of a view's counts, its view read back from a saved picture's text chunks into the
// same file, standard output, and the clear errors of a picture that holds no view.
#include "fractal/view.h"
#include "main_layout.h"
#include "png_reader.h"
#include "pngfile/band_writer.h"
#include "render_run.h"
#include "scratch_folder.h"
#include "view_reference.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace {

using fractal::ExtendedParts;

// Reads in binary, so files compare byte for byte. A file that can't be opened gives an empty
// vector.
std::vector<std::uint8_t> Bytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The model's pixel: red (k * 50) mod 256 below the cap, black at it.
std::uint32_t ModelPixel(const fractal::View& view, int x, int y)
{
    // The flag is false for the x axis and true for the y axis. A count of 6 gives 300 mod 256 =
    // 44, so the pixel is 0xFF2C0000; a count equal to the cap gives 0xFF000000.
    const int k =
        view_reference::ModelCount(view_reference::ModelPlane(view, x, false),
                                   view_reference::ModelPlane(view, y, true), view.stepCap);
    return 0xFF000000U | (k < view.stepCap ? static_cast<std::uint32_t>(k * 50 % 256) << 16U : 0U);
}

// One view written twice: as the options for the command, and as the numbers for the model.
// Nothing derives one from the other, so a change to either needs the same change in its
// counterpart.
struct ViewCase {
    const char* name;
    std::vector<std::string> options; // the view and the picture's size
    // The view's numbers as worked apart from the program: the nearest extended of each decimal.
    ExtendedParts scale;
    ExtendedParts originX;
    ExtendedParts originY;
    int steps;
    int clientWidth; // the grid centre at half of each
    int clientHeight;
};

// GoogleTest finds this by its parameter type and prints the case's name in messages instead of
// the raw bytes of the struct.
void PrintTo(const ViewCase& view, std::ostream* out)
{
    *out << view.name;
}

// Sign, power of two and 64-bit significand, the value being significand * 2^exponent. Here the
// significand is about 0.8192 * 2^64, so the value is 0.8192 * 2^-14 = 5e-5.
constexpr ExtendedParts kScale5e5{false, -78, 0xD1B71758E219652CU};
// About 0.88 * 2^64 * 2^-63 = 1.76, with the sign flag set for the minus.
constexpr ExtendedParts kMinus176{true, -63, 0xE147AE147AE147AEU};
constexpr ExtendedParts kMinus003{true, -69, 0xF5C28F5C28F5C28FU};
constexpr ExtendedParts kButtonScale{false, -71, 0xA3D70A3D70A3D70AU};
// The last digit is rounded up from the repeating C, as the nearest value demands; cutting the
// digits off would be one unit too low.
constexpr ExtendedParts kMinus02{true, -66, 0xCCCCCCCCCCCCCCCDU};
constexpr ExtendedParts kMinus03{true, -65, 0x999999999999999AU};

// Odd and even sizes are paired both ways because the centre lies at half the size, rounded down:
// 33 columns run from -16 to 16, while 20 rows run from -10 to 9. The single column of the deep
// case has offset 0. The options also vary in order and in the form with an equals sign.
const ViewCase kViewCases[] = {
    {"AntennaOddByEven",
     {"--scale", "5e-5", "--origin", "-1.76,-0.03", "--steps", "256", "--size", "33x20"},
     kScale5e5,
     kMinus176,
     kMinus003,
     256,
     33,
     20},
    {"ZoomedEvenByOdd",
     {"--scale=0.0025", "--origin=-0.2,-0.3", "--steps=60", "--size=40x27"},
     {false, -72, 0xA3D70A3D70A3D70AU},
     kMinus02,
     kMinus03,
     60,
     40,
     27},
    {"DeepOneColumn",
     {"--size", "1x9", "--origin", "-1.74365,-0.0252", "--scale", "1e-12", "--steps", "4096"},
     {false, -103, 0x8CBCCC096F5088CCU},
     {true, -63, 0xDF2FEC56D5CFAACEU},
     {true, -69, 0xCE703AFB7E90FF97U},
     4096,
     1,
     9},
    // The paint area, cut off where the small client's grid ends, with more steps.
    {"PaintAreaOfASmallClient",
     {"--client", "301x200", "--steps", "200"},
     kButtonScale,
     kMinus02,
     kMinus03,
     200,
     301,
     200},
};

class RenderView : public ::testing::TestWithParam<ViewCase> {};

// Runs the command for one view, then checks every pixel of its picture against the model's count
// at the same offset from the centre.
TEST_P(RenderView, IsTheModelsPicture)
{
    const ViewCase& c = GetParam();
    const fractal::View view{fractal::FromParts(c.scale), fractal::FromParts(c.originX),
                             fractal::FromParts(c.originY), c.steps};
    ScratchFolder folder;
    std::vector<std::string> arguments = c.options;
    arguments.push_back((folder / "view.png").string());
    const RenderRun run = RunRender(arguments);
    // Stops here on failure, since there may be no picture to read.
    ASSERT_EQ(run.status, 0) << run.err;
    const DecodedPng png = ReadPng(folder / "view.png");
    // Read from the first option alone, so a case that wants the paint area must put --client
    // first. The other cases have a picture of exactly the size they ask for.
    const bool paintArea = c.options.front() == "--client";
    ASSERT_EQ(png.width, paintArea ? StoredMainLayout().paintArea.Width() : c.clientWidth);
    ASSERT_EQ(png.height, paintArea ? StoredMainLayout().paintArea.Height() : c.clientHeight);
    const int halfWidth = c.clientWidth / 2;
    const int halfHeight = c.clientHeight / 2;
    for (int y = 0; y < png.height; ++y) {
        for (int x = 0; x < png.width; ++x) {
            // The grid has 2 * half + 1 points along each axis, with indexes from 0 to 2 * half.
            // For a client of 301x200 these are columns 0 to 300 and rows 0 to 200; a paint area
            // pixel beyond them must be opaque black.
            const bool grid = x <= 2 * halfWidth && y <= 2 * halfHeight;
            // ASSERT ends the test at the first wrong pixel, so a broken picture gives one message
            // and not thousands.
            ASSERT_EQ(png.At(x, y),
                      grid ? ModelPixel(view, x - halfWidth, y - halfHeight) : 0xFF000000U)
                << x << ", " << y;
        }
    }
}

// GoogleTest takes the name as part of the test's name, so each must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Views, RenderView, ::testing::ValuesIn(kViewCases),
                         [](const ::testing::TestParamInfo<ViewCase>& test) {
                             return std::string(test.param.name);
                         });

// A saved picture's chunks give its view and sizes back: --from makes the same file, byte for
// byte, whatever kind of picture it was; an option beside --from changes only its own part.
TEST(RenderFrom, MakesTheSamePictureAgain)
{
    // The folder is shared by all rounds, and each one overwrites first.png and again.png.
    ScratchFolder folder;
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{},
          {"--client", "301x200", "--steps", "77"},
          {"--full-grid", "--client", "40x31", "--scale", "0.01", "--origin", "-0.5,-0.5"},
          {"--size", "33x20", "--scale", "5e-5", "--origin", "-1.76,-0.03", "--steps", "256"}}) {
        std::vector<std::string> first = options;
        first.push_back((folder / "first.png").string());
        ASSERT_EQ(RunRender(first).status, 0);
        const RenderRun again =
            RunRender({"--from", (folder / "first.png").string(), (folder / "again.png").string()});
        ASSERT_EQ(again.status, 0) << again.err;
        EXPECT_TRUE(Bytes(folder / "first.png") == Bytes(folder / "again.png"))
            << ::testing::PrintToString(options);
    }
    // Here first.png still holds the last picture of the loop, 33x20 with 256 steps. The direct
    // render below repeats those options with 512 steps, so moving or adding a last entry in the
    // list means changing it too.
    const RenderRun more = RunRender({"--from", (folder / "first.png").string(), "--steps", "512",
                                      (folder / "more.png").string()});
    ASSERT_EQ(more.status, 0) << more.err;
    const RenderRun direct =
        RunRender({"--size", "33x20", "--scale", "5e-5", "--origin", "-1.76,-0.03", "--steps",
                   "512", (folder / "direct.png").string()});
    ASSERT_EQ(direct.status, 0) << direct.err;
    // Equal bytes show that --steps replaced the saved count, both in the pixels and in whatever
    // the file records, while size, scale and origin came through from the saved picture.
    EXPECT_TRUE(Bytes(folder / "more.png") == Bytes(folder / "direct.png"));
}

// Renders the same view to a named file and to the dash, then compares the two.
TEST(RenderFrom, DashWritesTheFileToStandardOutput)
{
    ScratchFolder folder;
    ASSERT_EQ(RunRender({"--size", "17x9", "--steps", "40", (folder / "file.png").string()}).status,
              0);
    const RenderRun run = RunRender({"--size", "17x9", "--steps", "40", "-"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Standard error must stay empty.
    EXPECT_EQ(run.err, "");
    const std::vector<std::uint8_t> file = Bytes(folder / "file.png");
    // The collected output is a string that may hold zero bytes, so it is copied by its length and
    // not as a C string.
    EXPECT_TRUE(std::vector<std::uint8_t>(run.out.begin(), run.out.end()) == file);
    // Shows that the dash was not taken as a file name.
    EXPECT_TRUE(folder.Names() == std::set<std::string>{"file.png"});
}

// A one-pixel PNG with the given text chunks.
void WriteWithText(const std::filesystem::path& path, const std::vector<pngfile::TextChunk>& text)
{
    // Declared before the writer, whose callback holds a reference to it, so it is destroyed after
    // the writer. Its destructor closes the file, which makes it complete before a caller starts
    // the render.
    std::ofstream out(path, std::ios::binary);
    pngfile::BandWriter writer(
        1, 1, {},
        [&out](std::span<const std::uint8_t> bytes) {
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
        },
        text);
    pngfile::BandCompressor compressor({});
    std::vector<std::uint8_t> band;
    compressor.Start(band);
    // One row of one pixel: a filter byte and three colour bytes, all zero.
    compressor.Add(std::vector<std::uint8_t>(4, 0));
    writer.Write(band, compressor.End(true), 1);
    writer.Finish();
}

// One way to spoil a saved picture, with the message it must bring.
struct BadSaved {
    const char* name;
    const char* keyword; // the chunk changed, or left out when text is null
    const char* text;
    // Only the end of the message; the test puts the program's name and the file's path before it.
    const char* says;
};

void PrintTo(const BadSaved& bad, std::ostream* out)
{
    *out << bad.name;
}

class RenderFromBad : public ::testing::TestWithParam<BadSaved> {};

// Starts from four good chunks and spoils just one, so the error can come from no other chunk.
TEST_P(RenderFromBad, SaysWhichFileAndChunkAndWritesNothing)
{
    const BadSaved& bad = GetParam();
    std::vector<pngfile::TextChunk> text{{"Burning Ship scale", "0.005"},
                                         {"Burning Ship origin", "-0.2,-0.3"},
                                         {"Burning Ship steps", "30"},
                                         {"Burning Ship client size", "864x687"}};
    // Removes the chunk for the cases without a text. For the others it removes nothing, and the
    // loop below swaps the text instead.
    std::erase_if(text, [&bad](const pngfile::TextChunk& chunk) {
        return bad.text == nullptr && chunk.keyword == bad.keyword;
    });
    for (pngfile::TextChunk& chunk : text) {
        if (bad.text != nullptr && chunk.keyword == bad.keyword) {
            chunk.text = bad.text;
        }
    }
    ScratchFolder folder;
    const std::string saved = (folder / "saved.png").string();
    WriteWithText(saved, text);
    const RenderRun run = RunRender({"--from", saved, (folder / "out.png").string()});
    EXPECT_EQ(run.status, 1);
    // The whole of standard error is compared, so an extra line or a changed word fails the test.
    EXPECT_EQ(run.err, "burning-ship-render: cannot take the view from \"" + saved +
                           "\": " + bad.says + "\n");
    // No out.png, and no temporary file left beside it.
    EXPECT_TRUE(folder.Names() == std::set<std::string>{"saved.png"});
}

// The values sit at or near the edge of what is accepted: 1048577 is one step over the limit, and
// a scale of 0 is the first that is not positive. The text 0x687 means a width of 0 and a height
// of 687, not a hexadecimal number.
INSTANTIATE_TEST_SUITE_P(
    Chunks, RenderFromBad,
    ::testing::Values(
        BadSaved{"NoScale", "Burning Ship scale", nullptr,
                 "it has no \"Burning Ship scale\" text chunk"},
        BadSaved{"NoClientSize", "Burning Ship client size", nullptr,
                 "it has no \"Burning Ship client size\" text chunk"},
        BadSaved{"ScaleNotANumber", "Burning Ship scale", "small",
                 "its \"Burning Ship scale\" text chunk \"small\" is no view's: it is not a "
                 "decimal number, such as -1.76 or 5e-5"},
        BadSaved{"ZeroScale", "Burning Ship scale", "0",
                 "its \"Burning Ship scale\" text chunk \"0\" is no view's: a scale is more than "
                 "0 plane units a pixel"},
        BadSaved{"OriginOneNumber", "Burning Ship origin", "-0.2",
                 "its \"Burning Ship origin\" text chunk \"-0.2\" is no view's: expected X,Y, "
                 "such as -1.76,-0.03"},
        BadSaved{"OriginInfinite", "Burning Ship origin", "-0.2,inf",
                 "its \"Burning Ship origin\" text chunk \"-0.2,inf\" is no view's: its y: it is "
                 "not a finite number"},
        BadSaved{"TooManySteps", "Burning Ship steps", "1048577",
                 "its \"Burning Ship steps\" text chunk \"1048577\" is no view's: the count of "
                 "steps is more than 1048576"},
        BadSaved{"ClientSizeZero", "Burning Ship client size", "0x687",
                 "its \"Burning Ship client size\" text chunk \"0x687\" is no view's: the width "
                 "is less than 1"}),
    [](const ::testing::TestParamInfo<BadSaved>& test) { return std::string(test.param.name); });

// These files fail before any chunk is looked at, so the message says "cannot read" instead of
// "cannot take the view from". One exists with the wrong content; the other is missing and brings
// the system's own error text.
TEST(RenderFrom, FileThatIsNoPngIsNamedWithTheReason)
{
    ScratchFolder folder;
    WriteText(folder / "text.png", "not a picture");
    for (const auto& [path, says] : std::vector<std::pair<std::string, std::string>>{
             {(folder / "text.png").string(), "it is not a PNG file"},
             {(folder / "missing.png").string(), "No such file or directory"}}) {
        const RenderRun run = RunRender({"--from", path, (folder / "out.png").string()});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "burning-ship-render: cannot read \"" + path + "\": " + says + "\n");
    }
    // Neither run may leave an output file, and the missing input must not be created.
    EXPECT_TRUE(folder.Names() == std::set<std::string>{"text.png"});
}

} // namespace
