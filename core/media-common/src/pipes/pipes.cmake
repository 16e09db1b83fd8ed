# The packet framing on the programs' byte streams.
set(MEDIA_COMMON_PIPES_DIR ${CMAKE_CURRENT_LIST_DIR})
list(APPEND MEDIA_COMMON_SOURCES ${MEDIA_COMMON_PIPES_DIR}/packet.cpp)

function(media_common_pipes_tests)
  set(dir ${MEDIA_COMMON_PIPES_DIR})
  add_executable(media_common_packet_echo ${dir}/packet_echo.cpp)
  target_link_libraries(media_common_packet_echo PRIVATE media_common)

  add_executable(media_common_pipes_tests ${dir}/packet_test.cpp)
  target_link_libraries(media_common_pipes_tests PRIVATE media_common platform_testing GTest::gtest_main)
  target_compile_definitions(media_common_pipes_tests PRIVATE
    PACKET_ECHO="$<TARGET_FILE:media_common_packet_echo>")
  add_dependencies(media_common_pipes_tests media_common_packet_echo)
  gtest_discover_tests(media_common_pipes_tests)

  # The baseline loop is POSIX's read and write.
  if(TQ_BENCHMARKS AND NOT WIN32)
    add_executable(framing_bench ${dir}/framing_bench.cpp)
    target_link_libraries(framing_bench PRIVATE media_common platform_testing)
  endif()
endfunction()
