# The optimised desktop build takes Debian's hardening flags, as a Debian package's own build would:
# what dpkg-buildflags gives with every hardening feature (fortified functions, a strong stack
# protector, format checks, relocations made read-only and bound at start). The build type keeps
# its own optimisation and debugging information. Without dpkg-buildflags (Debian's dpkg-dev) the
# build goes on without them, and says so.
if(CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT GG_WEB AND NOT GG_FUZZ AND NOT GG_SANITIZE)
  find_program(GG_DPKG_BUILDFLAGS dpkg-buildflags)
  if(GG_DPKG_BUILDFLAGS)
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
      execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${GG_DPKG_BUILDFLAGS} --get ${kind}
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE flags
        OUTPUT_STRIP_TRAILING_WHITESPACE
        COMMAND_ERROR_IS_FATAL ANY)
      separate_arguments(flags UNIX_COMMAND "${flags}")
      list(FILTER flags EXCLUDE REGEX "^-(O[0-9sz]?|g[0-9]?)$")
      if(kind STREQUAL "LDFLAGS")
        add_link_options(${flags})
      else()
        add_compile_options(${flags})
      endif()
    endforeach()
  else()
    message(STATUS "dpkg-buildflags is missing (Debian: dpkg-dev): the release build goes without Debian's hardening flags")
  endif()
endif()
