# Runs one player script on a fresh data folder:
#   cmake -DPLAYER=escape -DSCRIPT=file.play -DWORK=dir -P run.cmake
# The script must exit 0, unless its first line reads
#   # expect-exit: N [TEXT]
# in which case the player must exit N and print TEXT (when given). The output
# must hold no escape or bell byte.
# The player itself reads a script's "# options:" and "# store:" header lines
# (so a script runs the same through scripts/play); this runner reads its own:
#   # pubserver: FOLDER                    (the loopback more-games server serves
#                                           FOLDER, relative to the script)
#   # data-dir: none                        (no --data-dir: the script runs twice
#                                           in a row, with a home and a temporary
#                                           folder of its own, both of which must
#                                           be left empty)
foreach(v PLAYER SCRIPT WORK)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "run.cmake needs -D${v}=...")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

file(READ "${SCRIPT}" content)
string(REGEX MATCH "^[^\n]*" first "${content}")
set(expected_exit 0)
set(expected_text "")
if(first MATCHES "^#[ \t]*expect-exit:[ \t]*([0-9]+)[ \t]*(.*)$")
  set(expected_exit "${CMAKE_MATCH_1}")
  string(STRIP "${CMAKE_MATCH_2}" expected_text)
endif()

set(wrapper "")
if(content MATCHES "(^|\n)#[ \t]*pubserver:[ \t]*([^\n]*)")
  string(STRIP "${CMAKE_MATCH_2}" folder)
  get_filename_component(script_dir "${SCRIPT}" DIRECTORY)
  if(NOT DEFINED PUBSERVER)
    message(FATAL_ERROR "${SCRIPT} needs the loopback server: run.cmake needs -DPUBSERVER=...")
  endif()
  set(wrapper "${script_dir}/with-pubserver.sh" "${PUBSERVER}" "${script_dir}/${folder}")
endif()

set(env "")
set(data --data-dir "${WORK}/data")
set(runs 1)
if(content MATCHES "(^|\n)#[ \t]*data-dir:[ \t]*none[ \t]*(\n|$)")
  file(MAKE_DIRECTORY "${WORK}/home" "${WORK}/tmp")
  set(env ${CMAKE_COMMAND} -E env --unset=XDG_DATA_HOME "HOME=${WORK}/home" "TMPDIR=${WORK}/tmp")
  set(data "")
  set(runs 2)
endif()

foreach(run RANGE 1 ${runs})
  execute_process(
    COMMAND ${env} ${wrapper} "${PLAYER}" --script "${SCRIPT}" ${data}
    RESULT_VARIABLE rc
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err)

  message("${out}${err}")
  # The player's own colours are for terminals only; nothing else in its output
  # may act on a terminal.
  string(ASCII 27 esc)
  string(ASCII 7 bel)
  foreach(code esc bel)
    string(FIND "${out}${err}" "${${code}}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "${SCRIPT}: the player's output holds a raw ${code} byte")
    endif()
  endforeach()
  if(NOT "${rc}" STREQUAL "${expected_exit}")
    message(FATAL_ERROR "${SCRIPT}: the player exited with ${rc}, expected ${expected_exit} (run ${run})")
  endif()
  if(NOT expected_text STREQUAL "")
    string(FIND "${out}${err}" "${expected_text}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${SCRIPT}: the player's output does not contain \"${expected_text}\"")
    endif()
  endif()
  if(env)
    file(GLOB_RECURSE left LIST_DIRECTORIES true "${WORK}/home/*" "${WORK}/tmp/*")
    if(left)
      message(FATAL_ERROR "${SCRIPT}: run ${run} left behind: ${left}")
    endif()
  endif()
endforeach()
