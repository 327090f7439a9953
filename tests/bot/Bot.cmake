# Every shipped level won: the bot's solutions kept in solutions.txt, found again by the solver
# (bot.solutions_found_K) and played to a win by the program (bot.solutions_replay_K), each a
# third of the levels so that two cores share the work.
foreach(_part 1 2 3)
  add_test(NAME bot.solutions_found_${_part}
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/bot/solutions.sh found $<TARGET_FILE:tarnwick-bot>
                   ${CMAKE_CURRENT_SOURCE_DIR}/bot/solutions.txt ${_part} 3)
  add_test(NAME bot.solutions_replay_${_part}
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/bot/solutions.sh replay $<TARGET_FILE:tarnwick>
                   $<TARGET_FILE:tarnwick-bot> ${CMAKE_CURRENT_SOURCE_DIR}/bot/solutions.txt
                   ${_part} 3)
  set_tests_properties(bot.solutions_found_${_part} bot.solutions_replay_${_part} PROPERTIES
                       ENVIRONMENT "SDL_AUDIODRIVER=dummy;ASAN_OPTIONS=detect_leaks=0" TIMEOUT 180)
endforeach()

# A round played in a window under a virtual X server with xdotool's mouse and keys, recorded,
# then replayed headless to the same state; skipped without xvfb-run or xdotool. The window
# draws sixty frames a second meanwhile: it gets both cores of its own.
add_test(NAME program.desktop_replay
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/app/desktop_replay.sh $<TARGET_FILE:tarnwick>)
set_tests_properties(program.desktop_replay PROPERTIES SKIP_RETURN_CODE 77 PROCESSORS 2 TIMEOUT 90
                     ENVIRONMENT "SDL_AUDIODRIVER=dummy;ASAN_OPTIONS=detect_leaks=0")
