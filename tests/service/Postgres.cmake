# The service tests again, on PostgreSQL: a private cluster in the build folder, started
# before them and stopped after them (skipped, not failed, where PostgreSQL's server programs
# are not installed).
set(TARNWICK_TEST_POSTGRES_DIR ${CMAKE_CURRENT_BINARY_DIR}/pg)
set(_pg_cluster ${CMAKE_CURRENT_SOURCE_DIR}/postgres/cluster.sh)

add_test(NAME service.postgres_start COMMAND sh ${_pg_cluster} start ${TARNWICK_TEST_POSTGRES_DIR})
set_tests_properties(service.postgres_start PROPERTIES FIXTURES_SETUP tarnwick_postgres
                     SKIP_RETURN_CODE 77 TIMEOUT 60)
add_test(NAME service.postgres_stop COMMAND sh ${_pg_cluster} stop ${TARNWICK_TEST_POSTGRES_DIR})
set_tests_properties(service.postgres_stop PROPERTIES FIXTURES_CLEANUP tarnwick_postgres
                     TIMEOUT 60)

# `cluster.sh ACTION ARGS...` on the cluster: `run COMMAND...` (TARNWICK_TEST_STORE=postgres and
# the cluster's TARNWICK_TEST_POSTGRES in its environment) or `each GTEST_PROGRAM`.
function(tarnwick_postgres_test name action)
  add_test(NAME ${name}
           COMMAND sh ${_pg_cluster} ${action} ${TARNWICK_TEST_POSTGRES_DIR} ${ARGN})
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED tarnwick_postgres
                       SKIP_RETURN_CODE 77 TIMEOUT 120 RESOURCE_LOCK tarnwick_postgres_db)
endfunction()

# The store's contract and the service's rules, the same tests as on SQLite, each on an empty
# database as each gets an empty file there.
tarnwick_postgres_test(service.postgres_tests each $<TARGET_FILE:service_tests>)

# What only this backend has to get right (lost connections, transactions the server aborted).
add_executable(service_postgres_tests ${CMAKE_CURRENT_SOURCE_DIR}/postgres/PostgresStoreTest.cpp)
target_link_libraries(service_postgres_tests PRIVATE tw_service GTest::gtest_main)
tarnwick_postgres_test(service.postgres_store_tests each $<TARGET_FILE:service_postgres_tests>)

# The kill test uses the cluster for its PostgreSQL half, so it is registered from here.
include(${CMAKE_CURRENT_LIST_DIR}/kill/Kill.cmake)
