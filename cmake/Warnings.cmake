# SPDX-License-Identifier: MIT
# Warnings for every target of the project; errors when BURNING_SHIP_WERROR is on (CI).
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
                    -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual)
if(BURNING_SHIP_WERROR)
  add_compile_options(-Werror)
endif()
