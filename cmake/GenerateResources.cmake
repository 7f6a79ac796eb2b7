# SPDX-License-Identifier: MIT
# Writes OUTPUT: a C++ table of the files named in PAIRS ("NAME=path|NAME=path"), as bytes.
string(REPLACE "|" ";" pairs "${PAIRS}")
set(arrays "")
set(entries "")
set(index 0)
foreach(pair IN LISTS pairs)
  string(FIND "${pair}" "=" split)
  string(SUBSTRING "${pair}" 0 ${split} name)
  math(EXPR start "${split} + 1")
  string(SUBSTRING "${pair}" ${start} -1 path)
  file(READ "${path}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND arrays "const unsigned char kData${index}[] = {${bytes} 0};\n")
  string(APPEND entries "    {\"${name}\", {reinterpret_cast<const char*>(kData${index}), ${size}}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUTPUT}.tmp" "// Generated from the resource files; do not edit.
#include \"toolkit/embedded_resources.h\"

#include <array>

namespace {
${arrays}
const std::array<toolkit::EmbeddedResource, ${index}> kTable{{
${entries}}};
const toolkit::EmbeddedResourceTable kEmbedded(kTable);
} // namespace
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
