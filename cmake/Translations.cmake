# The game's languages, from the translators' files of GNU gettext under po/ (po/README.md): LINGUAS
# names each language, LL.po holds its translations. The build checks each with msgfmt, compiles
# it into a machine object (.mo) and builds that into the program with the table of languages
# content/Languages.cpp reads, so nothing is loaded as the game runs. The desktop entry and the
# metadata take their translations from the same files (packaging/).
find_program(GG_MSGFMT msgfmt)
find_program(GG_MSGGREP msggrep)
find_program(GG_XGETTEXT xgettext)
if(NOT GG_MSGFMT OR NOT GG_MSGGREP OR NOT GG_XGETTEXT)
  message(FATAL_ERROR "msgfmt or xgettext is missing: install the Debian package gettext")
endif()

set(GG_PO_DIR ${PROJECT_SOURCE_DIR}/po)
set(GG_CATALOG_DIR ${CMAKE_BINARY_DIR}/po)
# The languages' codes as po/LINGUAS writes them (pt_BR), one or more a line, # for a comment.
file(STRINGS ${GG_PO_DIR}/LINGUAS lines REGEX "^[^#]")
string(REGEX REPLACE "[ \t]+" ";" GG_LANGUAGES "${lines}")
list(FILTER GG_LANGUAGES EXCLUDE REGEX "^$")
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${GG_PO_DIR}/LINGUAS)
set(GG_PO_FILES)
foreach(language IN LISTS GG_LANGUAGES)
  if(NOT EXISTS ${GG_PO_DIR}/${language}.po)
    message(FATAL_ERROR "po/LINGUAS names ${language}, but there is no po/${language}.po")
  endif()
  list(APPEND GG_PO_FILES ${GG_PO_DIR}/${language}.po)
endforeach()

# Compiles every language's texts from the files that match LOCATIONS (or, with INVERT, from all
# others) into ${GG_CATALOG_DIR}/NAME-LL.mo, and sets the variable OUT to those files' list as
# CODE=FILE (de=..., pt-BR=...).
function(gg_compile_catalogs name)
  cmake_parse_arguments(ARG "INVERT" "OUT" "LOCATIONS" ${ARGN})
  set(selection)
  foreach(location IN LISTS ARG_LOCATIONS)
    list(APPEND selection --location=${location})
  endforeach()
  if(ARG_INVERT)
    list(PREPEND selection --invert-match)
  endif()
  set(catalogs)
  foreach(language IN LISTS GG_LANGUAGES)
    set(po ${GG_CATALOG_DIR}/${name}-${language}.po)
    set(mo ${GG_CATALOG_DIR}/${name}-${language}.mo)
    string(REPLACE "_" "-" code ${language})
    add_custom_command(
      OUTPUT ${mo}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${GG_CATALOG_DIR}
      COMMAND ${GG_MSGGREP} ${selection} --output-file=${po} ${GG_PO_DIR}/${language}.po
      COMMAND ${GG_MSGFMT} --check -o ${mo} ${po}
      DEPENDS ${GG_PO_DIR}/${language}.po
      COMMENT "Compiling the ${code} texts of ${name}"
      VERBATIM)
    list(APPEND catalogs ${code}=${mo})
  endforeach()
  set(${ARG_OUT} ${catalogs} PARENT_SCOPE)
endfunction()

# Builds every language's catalogue of the program's own texts into `target`, with the table of
# languages. The menu entry's and the metadata's texts go to packaging/, and the web page has its
# own in the page.
function(gg_build_catalogs_into target)
  set(elsewhere packaging/* apps/web/*)
  if(GG_WEB)
    # The web game has no gallery of models, whose labels are the foods' names, and no cards of
    # the desktop's store.
    list(APPEND elsewhere board/FoodTypes.h apps/NoticeCard.cpp)
  endif()
  gg_compile_catalogs(game INVERT LOCATIONS ${elsewhere} OUT catalogs)
  set(table ${GG_CATALOG_DIR}/CompiledLanguages.cpp)
  set(declarations "")
  set(rows "")
  foreach(catalog IN LISTS catalogs)
    string(REPLACE "=" ";" parts ${catalog})
    list(GET parts 0 code)
    list(GET parts 1 mo)
    string(MAKE_C_IDENTIFIER "kCatalog_${code}" name)
    set(source ${GG_CATALOG_DIR}/Catalog-${code}.cpp)
    add_custom_command(
      OUTPUT ${source}
      COMMAND ${CMAKE_COMMAND} -DINPUT=${mo} -DOUTPUT=${source} -DNAMESPACE=content -DNAME=${name}
              -P ${PROJECT_SOURCE_DIR}/cmake/EmbedBytes.cmake
      DEPENDS ${mo} ${PROJECT_SOURCE_DIR}/cmake/EmbedBytes.cmake
      VERBATIM)
    target_sources(${target} PRIVATE ${source})
    string(APPEND declarations "extern const unsigned char ${name}[];\nextern const std::size_t ${name}Size;\n")
    string(APPEND rows "    {\"${code}\", ${name}, ${name}Size},\n")
  endforeach()
  list(LENGTH GG_LANGUAGES count)
  file(CONFIGURE OUTPUT ${table} @ONLY CONTENT
"// Made by the build from po/LINGUAS; not to be edited.
#include <cstddef>

namespace content {

struct CompiledLanguage {
    const char* code;
    const unsigned char* mo;
    std::size_t size;
};
@declarations@
extern const CompiledLanguage kCompiledLanguages[];
extern const std::size_t kCompiledLanguageCount;

const CompiledLanguage kCompiledLanguages[] = {
@rows@};
const std::size_t kCompiledLanguageCount = @count@;

}  // namespace content
")
  target_sources(${target} PRIVATE ${table})
endfunction()
