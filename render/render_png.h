// SPDX-License-Identifier: MIT
// Draws the picture a row at a time straight into its PNG file.
#pragma once

#include "output_file.h"
#include "picture_rows.h"

// Every row of the picture, encoded into file, which is then put in place. Throws OutputError.
void WritePicturePng(PictureRows& picture, OutputFile& file);
