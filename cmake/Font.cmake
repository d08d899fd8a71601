# The game's font: DejaVu Sans Bold (from fonts-dejavu-core) cut down at build time to the printable
# ASCII the game writes all its texts in, with its kerning, and built into the renderer, so the
# desktop game, the web game and the tests all draw with the same small font. Its outlines and
# metrics are the full font's; the hinting instructions, which the renderer does not use, go.
set(GG_FONT_SOURCE /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
if(NOT EXISTS ${GG_FONT_SOURCE})
  message(FATAL_ERROR "${GG_FONT_SOURCE} is missing: install the Debian package fonts-dejavu-core")
endif()
find_program(GG_PYFTSUBSET pyftsubset)
if(NOT GG_PYFTSUBSET)
  message(FATAL_ERROR "pyftsubset is missing: install the Debian package fonttools")
endif()

set(GG_FONT_FILE ${CMAKE_BINARY_DIR}/font/greengrocer-font.ttf)
set(GG_FONT_SOURCE_FILE ${CMAKE_BINARY_DIR}/font/FontBytes.cpp)

# Builds the font into `target`: called where the target is made (a custom command serves only the
# targets of its own folder).
function(gg_build_font_into target)
  add_custom_command(
    OUTPUT ${GG_FONT_FILE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/font
    # The name records kept are the copyright, the names and the licence with its address.
    COMMAND ${GG_PYFTSUBSET} ${GG_FONT_SOURCE} --unicodes=U+0020-007E --layout-features=kern --no-hinting
            --name-IDs=0,1,2,3,4,5,6,13,14 --drop-tables+=FFTM --output-file=${GG_FONT_FILE}
    DEPENDS ${GG_FONT_SOURCE}
    COMMENT "Cutting the game's font down to printable ASCII"
    VERBATIM)
  add_custom_command(
    OUTPUT ${GG_FONT_SOURCE_FILE}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${GG_FONT_FILE} -DOUTPUT=${GG_FONT_SOURCE_FILE} -DNAMESPACE=render
            -DNAME=kShippedFont -P ${PROJECT_SOURCE_DIR}/cmake/EmbedBytes.cmake
    DEPENDS ${GG_FONT_FILE} ${PROJECT_SOURCE_DIR}/cmake/EmbedBytes.cmake
    VERBATIM)
  target_sources(${target} PRIVATE ${GG_FONT_SOURCE_FILE})
endfunction()
