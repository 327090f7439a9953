# `cmake --install` into a temporary prefix, and the installed game run from another folder.
add_test(NAME program.installed_game
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/app/install_check.sh ${CMAKE_COMMAND}
                 ${CMAKE_BINARY_DIR} $<TARGET_FILE:tarnwick>)
set_tests_properties(program.installed_game PROPERTIES TIMEOUT 60
                     ENVIRONMENT "SDL_AUDIODRIVER=dummy;ASAN_OPTIONS=detect_leaks=0")
