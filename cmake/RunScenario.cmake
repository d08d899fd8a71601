# Plays one scenario through the headless runner and fails when any of its lines answered with an
# error (a failed expect among them); the errors name the scenario's file and line. The seed is 1
# unless the scenario's first line is "# seed N"; the screen is the runner's own unless a line of
# the scenario's head says "# screen WxH"; the language is English unless one says
# "# language CODE". A head line "# desktop NAME=VALUE ..." plays it on the desktop game instead,
# in a window, with only those of the locale's variables (LANGUAGE, LC_ALL, LC_MESSAGES, LANG) set,
# on a store of its own in STORES; without a display that scenario is skipped.
#
#   cmake -DRUNNER=path/to/greengrocer -DSCENARIO=path/to/story.txt [-DSTORES=folder] -P RunScenario.cmake
if(NOT RUNNER OR NOT SCENARIO)
  message(FATAL_ERROR "RunScenario.cmake needs -DRUNNER=... and -DSCENARIO=...")
endif()
if(NOT EXISTS "${SCENARIO}")
  message(FATAL_ERROR "${SCENARIO}: no such scenario")
endif()

file(READ "${SCENARIO}" head LIMIT 200)
set(seed 1)
if(head MATCHES "^#[ \t]*seed[ \t]+([0-9]+)[ \t]*\r?(\n|$)")
  set(seed "${CMAKE_MATCH_1}")
endif()

set(screen "")
if(head MATCHES "(^|\n)#[ \t]*screen[ \t]+([0-9]+x[0-9]+)[ \t]*\r?(\n|$)")
  set(screen --screen "${CMAKE_MATCH_2}")
endif()

set(language "")
if(head MATCHES "(^|\n)#[ \t]*language[ \t]+([A-Za-z_-]+)[ \t]*\r?(\n|$)")
  set(language --language "${CMAKE_MATCH_2}")
endif()

set(mode --headless)
set(environment "")
if(head MATCHES "(^|\n)#[ \t]*desktop([^\n]*)")
  if(NOT DEFINED ENV{DISPLAY} AND NOT DEFINED ENV{WAYLAND_DISPLAY})
    message("no display: skipped")
    return()
  endif()
  string(STRIP "${CMAKE_MATCH_2}" variables)
  separate_arguments(variables UNIX_COMMAND "${variables}")
  get_filename_component(name "${SCENARIO}" NAME_WE)
  set(store "${STORES}/${name}")
  file(REMOVE_RECURSE "${store}")
  file(MAKE_DIRECTORY "${store}")
  set(mode --store "${store}/store.sqlite")
  # The software GL driver leaves its own allocations behind when the window closes, which the
  # checked build's leak report would count against the exit status.
  set(environment ${CMAKE_COMMAND} -E env --unset=LANGUAGE --unset=LC_ALL --unset=LC_MESSAGES --unset=LANG
                  ASAN_OPTIONS=detect_leaks=0 ${variables})
endif()

execute_process(
  COMMAND ${environment} "${RUNNER}" ${mode} --seed ${seed} ${screen} ${language} --script "${SCENARIO}"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE replies
  ERROR_VARIABLE log)

if(NOT status EQUAL 0)
  # Only the errors: the state lines a scenario prints are long and say little on their own.
  string(REGEX MATCHALL "{\"error\":[^\n]*" errors "${replies}")
  list(JOIN errors "\n" errors)
  # Printed as they are: a fatal message would wrap the lines.
  message("${log}")
  message("${errors}")
  message(FATAL_ERROR "${SCENARIO} (seed ${seed} ${screen}) failed: the runner ended with ${status}")
endif()
