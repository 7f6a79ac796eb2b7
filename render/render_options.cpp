// SPDX-License-Identifier: MIT
#include "render_options.h"

#include "pngfile/view_text.h"
#include "window_layout.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Turns the command line into RenderOptions, or throws UsageError with a message that quotes or
// names what is wrong. ParseRenderOptions walks the arguments once from left to right: a plain
// word becomes the output, a flag is set on the spot, and an option with a value is found in a
// table and handed to TakeValue, which picks the parser for it. Checks that concern several
// options wait until the walk is over, so the order of the options makes no difference. The
// window's default client size is filled in last.
constexpr std::string_view kClientOption = "--client";
constexpr std::string_view kThreadsOption = "--threads";

// Empty text passes too, so callers test for that themselves. Signs, spaces and points fail, which
// matters because std::from_chars would take a leading minus and would stop quietly at the first
// character that is no digit.
bool AllDigits(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Reads one side of a size, from 1 to kLargestClientSide. The text is the side alone; whole is the
// complete argument, which the message quotes so that the user sees what was typed.
int ParseSide(std::string_view text, std::string_view whole, std::string_view which,
              std::string_view noun)
{
    // Makes the error and leaves the throwing to the caller. For "0x600" as a client size it
    // reads: bad client size "0x600": the width is 0.
    const auto bad = [&](std::string_view why) {
        return UsageError("bad " + std::string(noun) + " \"" + std::string(whole) + "\": the " +
                          std::string(which) + " " + std::string(why));
    };
    if (text.empty()) {
        throw bad("is missing");
    }
    if (!AllDigits(text)) {
        throw bad("is not a whole number of pixels");
    }
    // On overflow std::from_chars leaves value at 0, so its error has to be looked at before the
    // test for less than 1; otherwise 99999999999 would be reported as 0.
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range || value > kLargestClientSide) {
        throw bad("is larger than " + std::to_string(kLargestClientSide));
    }
    // Only digits get this far, so the value here is exactly 0, also when written as "000".
    if (value < 1) {
        throw bad("is 0");
    }
    return value;
}

// Reads a count from 1 to kMostThreads with the same steps as ParseSide, except that empty text
// and text with other characters share one message.
int ParseThreads(std::string_view text)
{
    const auto bad = [&](std::string_view why) {
        return UsageError("bad thread count \"" + std::string(text) + "\": " + std::string(why));
    };
    if (text.empty() || !AllDigits(text)) {
        throw bad("expected a whole number, such as --threads 4");
    }
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range || value > kMostThreads) {
        throw bad("more than " + std::to_string(kMostThreads));
    }
    if (value < 1) {
        throw bad("at least 1 is needed");
    }
    return value;
}

// An empty options.output stands for "none yet". That is why an empty name is refused: stored, it
// would look like no output at all, and a second name would then be accepted.
void RequireOneOutput(RenderOptions& options, std::string_view argument)
{
    if (!options.output.empty()) {
        throw UsageError("more than one output file: \"" + options.output + "\" and \"" +
                         std::string(argument) + "\"");
    }
    if (argument.empty()) {
        throw UsageError("the output file name is empty");
    }
    options.output = argument;
}

// Each option once: given twice, which one the user meant is a guess.
void RequireFirst(bool& seen, std::string_view option)
{
    if (seen) {
        throw UsageError(std::string(option) + " is given more than once");
    }
    seen = true;
}

} // namespace

void ParseClientSize(std::string_view text, int& width, int& height)
{
    ParseSize(text, width, height, "client size");
}

// Writes width before the height is read, so when the height is bad the caller's width has already
// changed.
void ParseSize(std::string_view text, int& width, int& height, std::string_view noun)
{
    // Splits at the first small x. "800x600x2" leaves "600x2" for the height, which fails as no
    // whole number; "x600" has an empty width, which is reported as missing; "800X600" has no
    // split at all.
    const std::size_t split = text.find('x');
    if (split == std::string_view::npos) {
        throw UsageError("bad " + std::string(noun) + " \"" + std::string(text) +
                         "\": expected WIDTHxHEIGHT, such as " + MainClientSize());
    }
    width = ParseSide(text.substr(0, split), text, "width", noun);
    height = ParseSide(text.substr(split + 1), text, "height", noun);
}

namespace {

// An option's value read by a pngfile reader, its ViewTextError said as the option's.
template <class Reader>
auto ReadValue(std::string_view option, std::string_view text, Reader reader)
{
    // Only ViewTextError is turned into a UsageError; any other exception passes through
    // unchanged. The result has whatever type the reader returns.
    try {
        return reader(text);
    } catch (const pngfile::ViewTextError& error) {
        throw UsageError("bad " + std::string(option) + " \"" + std::string(text) +
                         "\": " + error.what());
    }
}

// Options that take a value, as "--name VALUE" or "--name=VALUE", each with what it needs.
struct ValueOption {
    // Must be the full spelling with its dashes: the argument is matched against it, TakeValue
    // chooses by it, and repeats are found by it.
    std::string_view name;
    std::string_view example; // what "needs" says after the name
};

// The --client example stops short on purpose: the window's own size is known only at run time and
// is added when the message is made. A new entry also needs a branch in TakeValue.
constexpr ValueOption kValueOptions[] = {
    {kClientOption, "a size, such as --client "},
    {kThreadsOption, "a count, such as --threads 4"},
    {"--size", "a size, such as --size 1920x1080"},
    {"--scale", "a scale, such as --scale 0.005"},
    {"--origin", "a point, such as --origin -1.76,-0.03"},
    {"--steps", "a count, such as --steps 1000"},
    {"--from", "a picture, such as --from ship.png"},
};

// The name comes from kValueOptions, and the last two branches take every name not matched before
// them as --from. An entry without a branch of its own would therefore have its value stored as a
// file name.
void TakeValue(RenderOptions& options, std::string_view name, std::string_view value)
{
    if (name == kClientOption) {
        ParseClientSize(value, options.clientWidth, options.clientHeight);
        // Tells a size the user gave from one filled in later, which the numbers alone could not
        // show. Both RequireCompatible and the default at the end of ParseRenderOptions depend on
        // it.
        options.clientGiven = true;
    } else if (name == kThreadsOption) {
        options.threads = ParseThreads(value);
    } else if (name == "--size") {
        PictureSize size;
        ParseSize(value, size.width, size.height, "size");
        options.size = size;
    } else if (name == "--scale") {
        options.scale = ReadValue(name, value, pngfile::ReadScale);
    } else if (name == "--origin") {
        options.origin = ReadValue(name, value, pngfile::ReadOrigin);
    } else if (name == "--steps") {
        options.steps = ReadValue(name, value, pngfile::ReadSteps);
    } else if (value.empty()) {
        // An empty options.from means that the option was not given, so "--from=" has to be
        // refused here rather than pass unnoticed.
        throw UsageError("the --from file name is empty");
    } else {
        options.from = value;
    }
}

// What a user means by options that cannot all hold: refused rather than guessed.
void RequireCompatible(const RenderOptions& options)
{
    // Only these two pairs are refused. --size together with --from is accepted.
    if (options.size && options.clientGiven) {
        throw UsageError("--size and --client do not go together: --size is the whole picture, "
                         "its grid centre at half each side");
    }
    if (options.size && options.fullGridGiven) {
        throw UsageError("--size and --full-grid do not go together: --size is the whole "
                         "picture, every pixel a grid point");
    }
}

} // namespace

// Expects the arguments without the program's name, which would otherwise be taken as the output
// file. The first error found ends the parsing.
RenderOptions ParseRenderOptions(std::span<const std::string_view> arguments)
{
    RenderOptions options;
    // Set by "--", after which each argument is an output name even with a dash in front: "--
    // --size" writes to a file called "--size".
    bool optionsEnded = false;
    bool helpSeen = false;
    bool versionSeen = false;
    std::vector<std::string_view> seen;
    // Refuses an option already in seen, and records it otherwise. Value options are recorded
    // under the table's name, so "--size 8x8" and "--size=9x9" count as the same one.
    const auto first = [&seen](std::string_view option) {
        if (std::find(seen.begin(), seen.end(), option) != seen.end()) {
            throw UsageError(std::string(option) + " is given more than once");
        }
        seen.push_back(option);
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // Comes before the option tests because the name for standard output must not be looked up
        // as an option. An empty argument also lands here, as it has no dash, and RequireOneOutput
        // refuses it.
        if (optionsEnded || !argument.starts_with('-') || argument == kStandardOutput) {
            RequireOneOutput(options, argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "--help" || argument == "-h") {
            // Both spellings share one flag and one name, so "-h --help" is refused as a repeat.
            RequireFirst(helpSeen, "--help");
            options.help = true;
            continue;
        }
        if (argument == "--version") {
            RequireFirst(versionSeen, "--version");
            options.version = true;
            continue;
        }
        // Matches the bare word only: "--full-grid=1" falls through to the table, is not found
        // there and is reported as unknown.
        if (argument == "--full-grid") {
            first(argument);
            options.area = PictureArea::FullGrid;
            options.fullGridGiven = true;
            continue;
        }
        // The name must be the whole argument or be followed at once by an equals sign, so
        // "--sizes" does not pass for --size.
        const auto* const option =
            std::find_if(std::begin(kValueOptions), std::end(kValueOptions),
                         [argument](const ValueOption& known) {
                             return argument == known.name ||
                                    (argument.starts_with(known.name) &&
                                     argument.substr(known.name.size()).starts_with('='));
                         });
        if (option == std::end(kValueOptions)) {
            throw UsageError("unknown option \"" + std::string(argument) + "\"");
        }
        // Done before the value is looked at, so a repeated option is reported as such even when
        // its second value is bad or absent.
        first(option->name);
        // A longer argument can only be the form with an equals sign, and the 1 skips that sign.
        // "--from=a=b" gives "a=b", and "--size=" gives an empty value for the parser to refuse.
        if (argument.size() > option->name.size()) {
            TakeValue(options, option->name, argument.substr(option->name.size() + 1));
            continue;
        }
        // The next argument whatever it starts with: --origin -1.76,-0.03.
        if (i + 1 == arguments.size()) {
            throw UsageError(std::string(option->name) + " needs " + std::string(option->example) +
                             (option->name == kClientOption ? MainClientSize() : ""));
        }
        // Moves i past the value as well, or the next round would take it for an output name or an
        // option.
        TakeValue(options, option->name, arguments[++i]);
    }
    // Help and version need no output file, but the rest of the command line is still checked: a
    // bad option beside --help throws all the same.
    if (!options.help && !options.version && options.output.empty()) {
        throw UsageError("no output file given");
    }
    RequireCompatible(options);
    // The window's own size only when neither the command line nor --from gives one: a picture
    // of another size needs no window, nor the memory that loading one takes.
    if (!options.clientGiven && options.from.empty() && !options.size) {
        options.clientWidth = MainWindowLayout().clientWidth;
        options.clientHeight = MainWindowLayout().clientHeight;
    }
    return options;
}

// The default client size, the paint area and the most threads are put in from the values the
// program uses. The other limits and defaults are written out in the text, such as 100000 for a
// side, so a change to kLargestClientSide or to a default of the view has to be made here too.
std::string RenderUsage()
{
    const WindowLayout& window = MainWindowLayout();
    return "Usage: burning-ship-render [--client WIDTHxHEIGHT] [--full-grid] [--threads N]\n"
           "         [--size WIDTHxHEIGHT] [--scale S] [--origin X,Y] [--steps N]\n"
           "         [--from SAVED.png] OUT.png|-\n"
           "\n"
           "Writes the Burning Ship picture that the program's button draws, or any view of it,\n"
           "as an RGB PNG file.\n"
           "\n"
           "  --client WIDTHxHEIGHT  the window's client size that the picture is drawn for,\n"
           "                         each side 1 to 100000 (default " +
           MainClientSize() +
           ")\n"
           "  --full-grid            the whole grid of points, (2*(W/2)+1) x (2*(H/2)+1), rather\n"
           "                         than the " +
           std::to_string(window.paintWidth) + " x " + std::to_string(window.paintHeight) +
           " paint area that the window shows\n"
           "  --size WIDTHxHEIGHT    exactly that picture, every pixel a grid point, the grid\n"
           "                         centre at (W/2, H/2); not with --client or --full-grid\n"
           "  --scale S              plane units a pixel, more than 0 (default 0.005)\n"
           "  --origin X,Y           the point at the grid centre (default -0.2,-0.3)\n"
           "  --steps N              the most steps of a point, 1 to 1048576 (default 30)\n"
           "  --from SAVED.png       the view and the sizes of a picture that the program or\n"
           "                         the render saved; the options above replace their part\n"
           "  --threads N            draw and compress on N threads, 1 to " +
           std::to_string(kMostThreads) +
           " (default: one\n"
           "                         per CPU the command may use); the same file for any N\n"
           "  -h, --help             show this help and exit\n"
           "  --version              show the version and exit\n"
           "\n"
           "Numbers are decimals (-1.76, 5e-5), each read to the nearest 80-bit extended value.\n"
           "The file holds its view as text chunks, which --from reads back exactly.\n"
           "OUT.png appears only when complete, and replaces an old one at once; a symbolic link\n"
           "OUT.png stays, and the file it names is written; - writes to standard output.\n"
           "Each option may be given once.\n"
           "Exit status: 0 written, 1 not written, 2 bad command line.\n";
}
