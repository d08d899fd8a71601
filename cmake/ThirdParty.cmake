# Header-only libraries from Debian packages. The web build cannot see /usr/include as a whole
# (it would shadow emscripten's own C library), so the folders it needs are linked into the build.
set(GG_THIRD_PARTY_INCLUDE ${CMAKE_BINARY_DIR}/third-party-include)
file(MAKE_DIRECTORY ${GG_THIRD_PARTY_INCLUDE})
foreach(dir glm stb)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing: install the Debian package lib${dir}-dev")
  endif()
  if(NOT EXISTS ${GG_THIRD_PARTY_INCLUDE}/${dir})
    file(CREATE_LINK /usr/include/${dir} ${GG_THIRD_PARTY_INCLUDE}/${dir} SYMBOLIC)
  endif()
endforeach()

add_library(gg_third_party INTERFACE)
target_include_directories(gg_third_party SYSTEM INTERFACE ${GG_THIRD_PARTY_INCLUDE})
target_compile_definitions(gg_third_party INTERFACE GLM_ENABLE_EXPERIMENTAL)
