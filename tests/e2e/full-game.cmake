# The whole game in one run, from a fresh start to the game-complete screen:
# the level scripts joined, each from its level's first view on, run through
# the player. It catches what one level can leave behind for the next.
#   cmake -DPLAYER=escape -DDIR=tests/e2e -DWORK=dir -P full-game.cmake
foreach(v PLAYER DIR WORK)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "full-game.cmake needs -D${v}=...")
  endif()
endforeach()

set(joined "# The level scripts joined (made by full-game.cmake).\n")
foreach(n RANGE 1 12)
  if(n LESS 10)
    set(file "${DIR}/level0${n}.play")
  else()
    set(file "${DIR}/level${n}.play")
  endif()
  file(READ "${file}" body)
  if(n GREATER 1)
    # From the level's first view on: its own start is where the last one ended.
    string(FIND "${body}" "\nexpect label lefkalv${n}\n" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${file} never expects label lefkalv${n}")
    endif()
    string(LENGTH "\nexpect label lefkalv${n}\n" skip)
    math(EXPR at "${at} + ${skip}")
    string(SUBSTRING "${body}" ${at} -1 body)
  endif()
  string(REGEX REPLACE "(^|\n)#[ \t]*(store|options):[^\n]*" "\\1" body "${body}")
  if(n EQUAL 10)
    # Played straight through, level 10's entry records 11; the start-up
    # fix-up that makes it 12 runs only at the next start. The last check
    # comes after level 11's entry, which records 12.
    set(mark "expect store zozarede levelsUnlocked 12")
    string(FIND "${body}" "${mark}" last REVERSE)
    if(NOT last EQUAL -1)
      string(SUBSTRING "${body}" 0 ${last} head)
      string(SUBSTRING "${body}" ${last} -1 tail)
      string(REPLACE "${mark}" "expect store zozarede levelsUnlocked 11" head "${head}")
      set(body "${head}${tail}")
    endif()
  endif()
  string(APPEND joined "# ---- level ${n} ----\n${body}\n")
endforeach()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${WORK}/full-game.play" "${joined}")
execute_process(
  COMMAND "${PLAYER}" --script "${WORK}/full-game.play" --data-dir "${WORK}/data"
  RESULT_VARIABLE rc
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
message("${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the whole game did not play through (exit ${rc})")
endif()
file(READ "${WORK}/data/zozarede.json" progress)
if(NOT progress MATCHES "\"levelsUnlocked\": 13")
  message(FATAL_ERROR "after the game, the progress store reads: ${progress}")
endif()
