# The service killed 20 times in the middle of a load run: nothing accepted is lost, the store
# is not damaged, the service starts again. On SQLite, and on the private PostgreSQL cluster.
set(_kill_test ${CMAKE_CURRENT_LIST_DIR}/kill_test.sh)
add_test(NAME service.kill_sqlite
         COMMAND sh ${_kill_test} $<TARGET_FILE:tarnwick-service>
                 $<TARGET_FILE:tarnwick-service-load> 20)
set_tests_properties(service.kill_sqlite PROPERTIES TIMEOUT 90)
if(COMMAND tarnwick_postgres_test)
  tarnwick_postgres_test(service.kill_postgres run sh ${_kill_test}
                         $<TARGET_FILE:tarnwick-service> $<TARGET_FILE:tarnwick-service-load> 20)
  set_tests_properties(service.kill_postgres PROPERTIES TIMEOUT 90)
endif()
