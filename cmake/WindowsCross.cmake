# Dependencies of the Windows build, cross-built on Debian with mingw-w64 and
# run under Wine. Included by Dependencies.cmake.

# Asio is header-only: a folder holding links to the host's copy alone gives
# the cross compiler Asio without the rest of the host's /usr/include.
find_path(TQ_HOST_ASIO_DIR asio.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(ASIO_INCLUDE_DIR ${CMAKE_BINARY_DIR}/asio-include)
file(MAKE_DIRECTORY ${ASIO_INCLUDE_DIR})
file(CREATE_LINK ${TQ_HOST_ASIO_DIR}/asio ${ASIO_INCLUDE_DIR}/asio SYMBOLIC)
file(CREATE_LINK ${TQ_HOST_ASIO_DIR}/asio.hpp ${ASIO_INCLUDE_DIR}/asio.hpp SYMBOLIC)
set(TQ_ASIO_SYSTEM_LIBRARIES ws2_32 mswsock)

# Windows 10 and later. <windows.h> without the old winsock.h, which would
# clash with Asio's winsock2.h, and without its min and max macros.
add_compile_definitions(_WIN32_WINNT=0x0A00 WIN32_LEAN_AND_MEAN NOMINMAX)

# GoogleTest (GTest::gtest, GTest::gtest_main), built for Windows from
# Debian's sources. Its own code is not held to our warnings (tq_warnings).
enable_language(C)
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

# Tests run under Wine, in a prefix of this build's own.
find_program(TQ_ENV env REQUIRED)
find_program(TQ_WINE64 wine64 PATHS /usr/lib/wine REQUIRED)
find_program(TQ_WINESERVER wineserver PATHS /usr/lib/wine REQUIRED)
set(TQ_WINEPREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
set(TQ_WINE_ENV WINEDEBUG=-all WINEPREFIX=${TQ_WINEPREFIX})
set(CMAKE_CROSSCOMPILING_EMULATOR ${TQ_ENV} ${TQ_WINE_ENV} ${TQ_WINE64})

# ctest reads this file before it lists any test. It starts one wineserver
# that outlives each test by some seconds, and Wine's own service processes
# with it, none of them holding ctest's pipes: a process that Wine started
# on demand would keep a test's captured output open until it ends.
# The listing runs each test program under Wine, so it waits for this.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
file(WRITE ${CMAKE_BINARY_DIR}/wine_start.cmake "
file(MAKE_DIRECTORY ${TQ_WINEPREFIX})
execute_process(COMMAND ${TQ_ENV} ${TQ_WINE_ENV} ${TQ_WINESERVER} -p15
                INPUT_FILE /dev/null OUTPUT_FILE /dev/null ERROR_FILE /dev/null)
execute_process(COMMAND ${TQ_ENV} ${TQ_WINE_ENV} ${TQ_WINE64} wineboot.exe
                INPUT_FILE /dev/null OUTPUT_FILE /dev/null ERROR_FILE /dev/null)
")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_BINARY_DIR}/wine_start.cmake)
