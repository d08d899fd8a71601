# The game's font: DejaVu Sans Bold (from fonts-dejavu-core) cut down at build time to the letters
# of the languages the game speaks, with its kerning, and built into the renderer, so the desktop
# game, the web game and the tests all draw with the same small font. The letters: the printable
# ASCII, and every letter of each translators' file (po/, cmake/Translations.cmake), whose head
# lists its language's letters and punctuation besides those its translations write; a letter the
# full font lacks stops the build. Its outlines and
# metrics are the full font's; the hinting instructions, which the renderer does not use, go.
set(GG_FONT_SOURCE /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
if(NOT EXISTS ${GG_FONT_SOURCE})
  message(FATAL_ERROR "${GG_FONT_SOURCE} is missing: install the Debian package fonts-dejavu-core")
endif()
find_program(GG_PYFTSUBSET pyftsubset)
if(NOT GG_PYFTSUBSET)
  message(FATAL_ERROR "pyftsubset is missing: install the Debian package fonttools")
endif()

set(GG_FONT_LETTERS)
foreach(po IN LISTS GG_PO_FILES)
  list(APPEND GG_FONT_LETTERS --text-file=${po})
endforeach()

set(GG_FONT_FILE ${CMAKE_BINARY_DIR}/font/greengrocer-font.ttf)
set(GG_FONT_SOURCE_FILE ${CMAKE_BINARY_DIR}/font/FontBytes.cpp)

# Builds the font into `target`: called where the target is made (a custom command serves only the
# targets of its own folder).
function(gg_build_font_into target)
  add_custom_command(
    OUTPUT ${GG_FONT_FILE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/font
    # The name records kept are the copyright, the names and the licence with its address.
    COMMAND ${GG_PYFTSUBSET} ${GG_FONT_SOURCE} --unicodes=U+0020-007E ${GG_FONT_LETTERS}
            --no-ignore-missing-unicodes --layout-features=kern --no-hinting
            --name-IDs=0,1,2,3,4,5,6,13,14 --drop-tables+=FFTM --output-file=${GG_FONT_FILE}
    DEPENDS ${GG_FONT_SOURCE} ${GG_PO_FILES}
    COMMENT "Cutting the game's font down to the letters of its texts"
    VERBATIM)
  add_custom_command(
    OUTPUT ${GG_FONT_SOURCE_FILE}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${GG_FONT_FILE} -DOUTPUT=${GG_FONT_SOURCE_FILE} -DNAMESPACE=render
            -DNAME=kShippedFont -P ${PROJECT_SOURCE_DIR}/cmake/EmbedBytes.cmake
    DEPENDS ${GG_FONT_FILE} ${PROJECT_SOURCE_DIR}/cmake/EmbedBytes.cmake
    VERBATIM)
  target_sources(${target} PRIVATE ${GG_FONT_SOURCE_FILE})
endfunction()
