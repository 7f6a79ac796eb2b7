// The parts of a PNG file that every way of writing one shares: the signature, chunks with their
// CRC, the header's fields and the bytes of one row.
#pragma once

#include "png_encoder.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

inline constexpr std::array<std::uint8_t, 8> kPngSignature{0x89, 'P',  'N',  'G',
                                                           '\r', '\n', 0x1A, '\n'};

// Length, type, data and the CRC of type and data, appended to out.
void AppendPngChunk(std::vector<std::uint8_t>& out, std::string_view type,
                    std::span<const std::uint8_t> data);

// The IHDR data: 8 bits a sample, no interlace. Throws unless both sides are positive.
[[nodiscard]] std::vector<std::uint8_t> PngHeader(int width, int height, PngChannels channels);

// One row as it is compressed: filter type 0, then the samples as they are.
void AppendPngRow(std::vector<std::uint8_t>& out, std::span<const std::uint32_t> row,
                  PngChannels channels);
