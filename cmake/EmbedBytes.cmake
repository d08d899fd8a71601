# Writes a file's bytes as a C++ source that defines them as an array, for data built into a
# program (the game's font).
#
#   cmake -DINPUT=FILE -DOUTPUT=SOURCE.cpp -DNAMESPACE=NS -DNAME=IDENTIFIER -P EmbedBytes.cmake
#
# The source defines `const unsigned char NS::NAME[]` and `const std::size_t NS::NAMESize`.
foreach(variable INPUT OUTPUT NAMESPACE NAME)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "EmbedBytes.cmake needs -D${variable}=...")
  endif()
endforeach()
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
if(size EQUAL 0)
  message(FATAL_ERROR "${INPUT} is empty")
endif()
# Sixteen bytes a line.
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REPEAT "0x..," 16 line)
string(REGEX REPLACE "(${line})" "\\1\n    " bytes "${bytes}")
get_filename_component(from ${INPUT} NAME)
file(WRITE ${OUTPUT}.new
"// Made by the build from ${from}; not to be edited.
#include <cstddef>

namespace ${NAMESPACE} {

extern const unsigned char ${NAME}[];
extern const std::size_t ${NAME}Size;

const unsigned char ${NAME}[] = {
    ${bytes}
};
const std::size_t ${NAME}Size = ${size};

}  // namespace ${NAMESPACE}
")
# Left alone when nothing changed, so that nothing is compiled again for it.
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
