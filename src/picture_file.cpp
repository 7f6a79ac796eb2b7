// SPDX-License-Identifier: MIT
#include "picture_file.h"

#include "pngfile/picture_png.h"
#include "pngfile/view_chunks.h"

#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <span>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path Environment(const char* name)
{
    const char* value = std::getenv(name); // NOLINT(concurrency-mt-unsafe): read at one save
    return value == nullptr ? fs::path() : fs::path(value);
}

bool IsFolder(const fs::path& path)
{
    // With an error code, a path that cannot be examined counts as no folder instead of throwing.
    std::error_code error;
    return !path.empty() && fs::is_directory(path, error);
}

std::string ReadText(const fs::path& path)
{
    // A file that does not open reads as empty text, in which UserDirFromText finds no value.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

// The first line with a usable value wins; one with no closing quote, or with a relative value, is
// passed over and the search goes on.
fs::path UserDirFromText(std::string_view text, std::string_view key, const fs::path& home)
{
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
            line.remove_prefix(1);
        }
        // The =" must follow the key directly, so a longer name that merely begins with key does
        // not match.
        if (!line.starts_with(key) || !line.substr(key.size()).starts_with("=\"")) {
            continue;
        }
        std::string_view value = line.substr(key.size() + 2);
        const std::size_t close = value.find('"');
        if (close == std::string_view::npos) {
            continue;
        }
        value = value.substr(0, close);
        // The file's own rule: a value is absolute or starts with $HOME.
        if (value.starts_with("$HOME")) {
            // Joined as text because the remainder keeps its slash: "$HOME/Pictures" with home
            // /home/u gives /home/u/Pictures, while the path operator / would drop home before an
            // absolute "/Pictures".
            return home.string() + std::string(value.substr(5));
        }
        if (value.starts_with('/')) {
            return {value};
        }
    }
    return {};
}

fs::path PicturesFolder()
{
    fs::path home = Environment("HOME");
    fs::path chosen = Environment("XDG_PICTURES_DIR");
    if (!IsFolder(chosen)) {
        fs::path config = Environment("XDG_CONFIG_HOME");
        if (config.empty() && !home.empty()) {
            config = home / ".config";
        }
        if (!config.empty()) {
            chosen = UserDirFromText(ReadText(config / "user-dirs.dirs"), "XDG_PICTURES_DIR", home);
        }
    }
    // Tested again, since chosen may now come from user-dirs.dirs and be empty or name a folder
    // that is gone.
    if (IsFolder(chosen)) {
        return chosen;
    }
    if (IsFolder(home)) {
        return home;
    }
    const fs::path profile = Environment("USERPROFILE");
    if (IsFolder(profile / "Pictures")) {
        return profile / "Pictures";
    }
    return IsFolder(profile) ? profile : fs::path(".");
}

fs::path PathOfText(std::string_view utf8)
{
    // The char8_t string makes the path constructor read the bytes as UTF-8 on every platform.
    return {std::u8string(utf8.begin(), utf8.end())};
}

std::string TextOfPath(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

fs::path FreePictureName(const fs::path& folder)
{
    for (unsigned n = 1;; ++n) {
        fs::path candidate = folder / ("burning-ship-" + std::to_string(n) + ".png");
        std::error_code error;
        // The link itself is examined, so a dangling link still takes its name. A status that
        // cannot be read counts as free, which ends the loop and leaves the failure for
        // SavePicture to report.
        if (!fs::exists(fs::symlink_status(candidate, error))) {
            return candidate;
        }
    }
}

void SavePicture(const fs::path& path, const toolkit::PixelImage& picture,
                 const fractal::View& view, int clientWidth, int clientHeight)
{
    if (picture.width <= 0 || picture.height <= 0) {
        throw std::runtime_error("Cannot save " + TextOfPath(path) +
                                 ": the paint area is not shown");
    }
    fs::path partial = path;
    // Appends to the file name, so a.png becomes a.png.part in the same folder and the rename need
    // not cross file systems.
    partial += ".part";
    try {
        const std::vector<pngfile::TextChunk> chunks =
            pngfile::ViewChunks({view, clientWidth, clientHeight});
        pngfile::WritePicturePng(partial, picture.width, picture.height, std::span(picture.pixels),
                                 chunks);
        fs::rename(partial, path);
    } catch (const std::exception& error) {
        std::error_code ignored;
        // The error code keeps a failed removal from throwing here and hiding the reason the save
        // failed.
        fs::remove(partial, ignored);
        throw std::runtime_error("Cannot save " + TextOfPath(path) + ": " + error.what());
    }
}
