# Plays one scenario through the headless runner and fails when any of its lines answered with an
# error (a failed expect among them); the errors name the scenario's file and line. The seed is 1
# unless the scenario's first line is "# seed N"; the screen is the runner's own unless a line of
# the scenario's head says "# screen WxH".
#
#   cmake -DRUNNER=path/to/greengrocer -DSCENARIO=path/to/story.txt -P RunScenario.cmake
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

execute_process(
  COMMAND "${RUNNER}" --headless --seed ${seed} ${screen} --script "${SCENARIO}"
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
