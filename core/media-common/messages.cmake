# The codec core and the media.common messages. Included by CMakeLists.txt.
list(APPEND MEDIA_COMMON_SOURCES
  src/content_type.cpp
  src/decode_error.cpp
  src/debug_form.cpp
  src/effect.cpp
  src/error.cpp
  src/error_code.cpp
  src/media_error.cpp
  src/media_info.cpp
  src/media_reference.cpp
  src/media_reference_info.cpp
  src/progress.cpp
  src/request.cpp
  src/response.cpp
  src/response_envelope.cpp
  src/thumbnail_info.cpp
  src/transformation.cpp
  src/wire/input.cpp
  src/wire/wire_type.cpp
)

# libprotobuf's code for the same schema (target media_common_reference):
# the independent implementation that the differential tests and the
# benchmarks compare with.
function(media_common_reference_library)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/reference)
  set(schema ${CMAKE_CURRENT_SOURCE_DIR}/proto/media_common.proto)
  add_custom_command(
    OUTPUT ${dir}/media_common_reference.pb.cc ${dir}/media_common_reference.pb.h
    COMMAND ${CMAKE_COMMAND} -DIN=${schema} -DOUT=${dir}/media_common_reference.proto
            -P ${CMAKE_CURRENT_SOURCE_DIR}/tools/reference_proto.cmake
    COMMAND protobuf::protoc --cpp_out=${dir} -I${dir} ${dir}/media_common_reference.proto
    DEPENDS ${schema} ${CMAKE_CURRENT_SOURCE_DIR}/tools/reference_proto.cmake
    VERBATIM)
  add_library(media_common_reference STATIC ${dir}/media_common_reference.pb.cc)
  target_include_directories(media_common_reference SYSTEM PUBLIC ${dir})
  target_link_libraries(media_common_reference PUBLIC protobuf::libprotobuf)
endfunction()

# The fuzz target fuzz/<name>_fuzzer.cpp, replayed over its seed corpus
# fuzz/corpus/<name> (plus seeded mutations) by any compiler as a plain test;
# libFuzzer builds it with TQ_FUZZERS (scripts/fuzz).
function(media_common_fuzz_target name)
  set(sources fuzz/${name}_fuzzer.cpp src/differential/canonical.cpp)
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${name})
  add_executable(media_common_${name}_fuzz_replay ${sources} fuzz/replay_main.cpp)
  target_include_directories(media_common_${name}_fuzz_replay PRIVATE src/differential)
  target_link_libraries(media_common_${name}_fuzz_replay PRIVATE media_common)
  add_test(NAME media_common_${name}_fuzz_replay COMMAND media_common_${name}_fuzz_replay ${corpus} --mutations 20000)

  if(TQ_FUZZERS)
    set(fuzz_flags -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    if(NOT TARGET fuzzers)
      add_custom_target(fuzzers)
    endif()
    add_executable(media_common_${name}_fuzzer ${sources})
    target_include_directories(media_common_${name}_fuzzer PRIVATE src/differential)
    target_compile_options(media_common_${name}_fuzzer PRIVATE ${fuzz_flags})
    target_link_options(media_common_${name}_fuzzer PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(media_common_${name}_fuzzer PRIVATE media_common)
    # scripts/fuzz runs every <fuzzer>.corpus it finds here, seeded from the
    # folder the file names.
    file(WRITE ${CMAKE_BINARY_DIR}/media_common_${name}_fuzzer.corpus ${corpus})
    add_dependencies(fuzzers media_common_${name}_fuzzer)
  endif()
endfunction()

function(media_common_messages_tests)
  add_executable(media_common_codec_tests
    src/decode_error_test.cpp
    src/debug_form_test.cpp
    src/media_info_test.cpp
    src/media_reference_info_test.cpp
    src/media_reference_test.cpp
    src/request_test.cpp
    src/response_envelope_test.cpp
    src/wire/input_test.cpp
    src/wire/fields_test.cpp
    src/wire/message_test.cpp
    src/wire/utf8_test.cpp
  )
  target_include_directories(media_common_codec_tests PRIVATE src)
  target_link_libraries(media_common_codec_tests PRIVATE media_common platform_testing GTest::gtest_main)
  gtest_discover_tests(media_common_codec_tests)

  # libprotobuf is there for the host only, not for a cross-build.
  if(NOT Protobuf_FOUND)
    return()
  endif()
  media_common_reference_library()

  # Our messages against libprotobuf; each message type adds its
  # <message>_reference.cpp and <message>_differential_test.cpp.
  add_executable(media_common_differential_tests
    src/differential/canonical.cpp
    src/differential/random_values.cpp
    src/differential/request_reference.cpp
    src/differential/request_differential_test.cpp
    src/differential/response_envelope_reference.cpp
    src/differential/response_envelope_differential_test.cpp
  )
  target_include_directories(media_common_differential_tests PRIVATE src src/differential)
  target_link_libraries(media_common_differential_tests PRIVATE media_common media_common_reference GTest::gtest_main)
  gtest_discover_tests(media_common_differential_tests)

  # Timings against the baselines, with ratios printed after the run (release
  # preset only; never run in CI). Another concern's benchmarks can link
  # media_common_bench_main and call add_comparison() from ratio_report.hpp.
  if(TQ_BENCHMARKS)
    add_library(media_common_bench_main STATIC bench/bench_main.cpp)
    target_include_directories(media_common_bench_main PUBLIC bench)
    target_link_libraries(media_common_bench_main PUBLIC benchmark::benchmark)

    add_executable(media_common_bench bench/request_bench.cpp bench/response_envelope_bench.cpp)
    target_link_libraries(media_common_bench PRIVATE media_common media_common_reference media_common_bench_main)
  endif()

  # The library itself is instrumented for the fuzzers' coverage, and so is
  # platform, whose UTF-8 decoder checks the texts.
  if(TQ_FUZZERS)
    foreach(library media_common platform)
      target_compile_options(${library} PRIVATE
        -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    endforeach()
  endif()
  media_common_fuzz_target(request)
  media_common_fuzz_target(response_envelope)
endfunction()
