# Runs one player script on a fresh data folder:
#   cmake -DPLAYER=escape -DSCRIPT=file.play -DWORK=dir -P run.cmake
# The script must exit 0, unless its first line reads
#   # expect-exit: N [TEXT]
# in which case the player must exit N and print TEXT (when given). The output
# must hold no escape or bell byte.
# Header lines of the script may also read
#   # options: --device phone-zh-CN ...   (more options for the player)
#   # pubserver: FOLDER                    (the loopback more-games server serves
#                                           FOLDER, relative to the script)
#   # store: STORE KEY NUMBER               (a store left by an earlier run, e.g.
#                                           "# store: zozarede levelsUnlocked 5")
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

# Stores left by an earlier run.
string(REGEX MATCHALL "(^|\n)#[ \t]*store:[ \t]*[^\n]*" store_lines "${content}")
set(stores "")
foreach(line ${store_lines})
  if(NOT line MATCHES "store:[ \t]*([A-Za-z0-9_]+)[ \t]+([A-Za-z0-9_]+)[ \t]+(-?[0-9]+)[ \t]*$")
    message(FATAL_ERROR "${SCRIPT}: bad store line: ${line}")
  endif()
  list(APPEND stores "${CMAKE_MATCH_1}")
  set(store_${CMAKE_MATCH_1} "${store_${CMAKE_MATCH_1}}\"${CMAKE_MATCH_2}\": ${CMAKE_MATCH_3},")
endforeach()
list(REMOVE_DUPLICATES stores)
foreach(name ${stores})
  string(REGEX REPLACE ",$" "" body "${store_${name}}")
  file(WRITE "${WORK}/data/${name}.json" "{${body}}")
endforeach()

set(options "")
if(content MATCHES "(^|\n)#[ \t]*options:[ \t]*([^\n]*)")
  separate_arguments(options UNIX_COMMAND "${CMAKE_MATCH_2}")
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
  if(stores)
    message(FATAL_ERROR "${SCRIPT}: stores need a data folder; \"data-dir: none\" has none")
  endif()
  file(MAKE_DIRECTORY "${WORK}/home" "${WORK}/tmp")
  set(env ${CMAKE_COMMAND} -E env --unset=XDG_DATA_HOME "HOME=${WORK}/home" "TMPDIR=${WORK}/tmp")
  set(data "")
  set(runs 2)
endif()

foreach(run RANGE 1 ${runs})
  execute_process(
    COMMAND ${env} ${wrapper} "${PLAYER}" --script "${SCRIPT}" ${data} ${options}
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
