# The Windows program's tests, run on the build machine under wine: the unit tests as one
# Windows process (each wine process takes a while to start), and the end-to-end tests from a
# driver built for the build machine, which starts quern.exe through wine as a person's shell
# would start it.
if(NOT WIN32)
  message(FATAL_ERROR "Cross-built tests run under wine, which runs only Windows programs")
endif()
find_program(QUERN_WINE NAMES wine64 wine PATHS /usr/lib/wine DOC "wine, which runs the tests")
find_program(QUERN_WINESERVER NAMES wineserver PATHS /usr/lib/wine DOC "wine's server")
if(NOT QUERN_WINE OR NOT QUERN_WINESERVER)
  message(FATAL_ERROR "The Windows tests need wine: install the wine64 package")
endif()
get_filename_component(quern_wine_dir ${QUERN_WINE} DIRECTORY)
if(NOT EXISTS ${quern_wine_dir}/wine64-preloader)
  message(WARNING "Without wine64-preloader, wine now and then fails to start one of many "
                  "programs started at once, and a test fails with it")
endif()

# One wine prefix for the build, made by the first test; every test waits for it.
set(quern_wine_prefix ${PROJECT_BINARY_DIR}/wine-prefix)
set(quern_wine_run ${PROJECT_BINARY_DIR}/wine-run)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${quern_wine_run} @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${quern_wine_run})

add_test(NAME wine_prefix COMMAND ${quern_wine_run} wineboot --init)
set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine)
# The server lingers a few seconds after the last program: the tests end when it has gone.
add_test(NAME wine_server_gone
         COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${quern_wine_prefix} ${QUERN_WINESERVER} -w)
set_tests_properties(wine_server_gone PROPERTIES FIXTURES_CLEANUP wine)

# Called once the unit test program exists.
function(quern_add_wine_tests unit_tests)
  add_test(NAME ${unit_tests} COMMAND ${unit_tests})
  set_tests_properties(${unit_tests} PROPERTIES FIXTURES_REQUIRED wine)

  # The driver: this project once more, configured for the build machine with only its
  # end-to-end tests, which start the Windows program through wine.
  include(ExternalProject)
  set(driver_dir ${PROJECT_BINARY_DIR}/wine-driver)
  ExternalProject_Add(quern_wine_driver
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${driver_dir}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=RelWithDebInfo
               -DBUILD_TESTING=ON
               -DQUERN_INSTALL=OFF
               -DQUERN_WERROR=${QUERN_WERROR}
               -DQUERN_BINARY_UNDER_TEST=$<TARGET_FILE:quern>
               -DQUERN_WINE_RUN=${quern_wine_run}
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${driver_dir} --target quern_e2e_tests
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    DEPENDS quern)
  add_test(NAME quern_e2e_tests_under_wine COMMAND ${driver_dir}/tests/quern_e2e_tests)
  set_tests_properties(quern_e2e_tests_under_wine PROPERTIES FIXTURES_REQUIRED wine)
endfunction()
