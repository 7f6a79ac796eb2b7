// SPDX-License-Identifier: MIT
// Draws the picture straight into its PNG file, in bands of rows shared between threads.
#pragma once

#include "output_file.h"
#include "picture_rows.h"

#include <cstddef>

// How many rows a band of the file holds for rows of rowBytes bytes: about a mebibyte of them,
// so that the bands in flight stay small and are many enough to share. At least 1.
[[nodiscard]] int BandRows(std::size_t rowBytes);

// Every row of the picture on up to threads threads (at least 1), encoded into file, which is
// then put in place. The file's bytes do not depend on threads, nor on memory: short of it, the
// render goes on with fewer bands in flight and fewer threads, down to one. Throws OutputError,
// and, when even one thread cannot go on, an exception whose what() says "out of memory" and
// for what.
void WritePicturePng(const PictureLayout& layout, OutputFile& file, int threads);
