# The PostgreSQL backend of the service's store (libpq from Debian's libpq-dev).
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBPQ REQUIRED IMPORTED_TARGET libpq)
target_sources(tw_service PRIVATE ${CMAKE_CURRENT_LIST_DIR}/PostgresStore.cpp)
target_link_libraries(tw_service PUBLIC PkgConfig::LIBPQ)
