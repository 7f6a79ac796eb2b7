// SPDX-License-Identifier: MIT
// Text as the Win32 W functions take it: the toolkit's UTF-8 strings converted to UTF-16, and
// back.
#pragma once

#include <string>
#include <string_view>

namespace toolkit {

// Invalid UTF-8 sequences become U+FFFD.
[[nodiscard]] std::wstring Utf8ToUtf16(std::string_view text);
// Unpaired surrogates become U+FFFD.
[[nodiscard]] std::string Utf16ToUtf8(std::wstring_view text);

} // namespace toolkit
