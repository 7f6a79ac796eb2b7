// SPDX-License-Identifier: MIT
// The picture as a file the user keeps: where a save goes without a dialog, and the PNG written so
// that a save that fails leaves whatever was at the path untouched.
#pragma once

#include "fractal/view.h"
#include "toolkit/pixel_image.h"

#include <filesystem>
#include <string>
#include <string_view>

// The user's pictures folder by the XDG user directories: XDG_PICTURES_DIR from the environment,
// else from $XDG_CONFIG_HOME/user-dirs.dirs (or ~/.config/user-dirs.dirs), when it names a
// folder that exists; else $HOME; else %USERPROFILE%\\Pictures or %USERPROFILE% (Windows); else
// the current folder.
[[nodiscard]] std::filesystem::path PicturesFolder();

// folder/burning-ship-<n>.png with the least n from 1 that names no file yet.
[[nodiscard]] std::filesystem::path FreePictureName(const std::filesystem::path& folder);

// The picture of view at a client size as an RGB PNG at path, the view and the client size in its
// text chunks so that the render can draw it again: written beside it under another name, then
// renamed over it. Throws std::runtime_error naming the path and the reason when it cannot be
// written.
void SavePicture(const std::filesystem::path& path, const toolkit::PixelImage& picture,
                 const fractal::View& view, int clientWidth, int clientHeight);

// A path from the UTF-8 text that the toolkit's dialogs and captions use, and back: on Windows a
// std::string path would be read in the ANSI code page instead.
[[nodiscard]] std::filesystem::path PathOfText(std::string_view utf8);
[[nodiscard]] std::string TextOfPath(const std::filesystem::path& path);

// The value of a user-dirs.dirs line for key (XDG_PICTURES_DIR="$HOME/Pictures"), $HOME expanded;
// empty when the text has none.
[[nodiscard]] std::filesystem::path UserDirFromText(std::string_view text, std::string_view key,
                                                    const std::filesystem::path& home);
