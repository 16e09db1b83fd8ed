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
  src/unicode_tables.cpp
  src/wire/input.cpp
  src/wire/utf8.cpp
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
  )
  target_include_directories(media_common_codec_tests PRIVATE src)
  target_link_libraries(media_common_codec_tests PRIVATE media_common GTest::gtest_main)
  gtest_discover_tests(media_common_codec_tests)

  # libprotobuf is there for the host only, not for a cross-build.
  if(NOT Protobuf_FOUND)
    return()
  endif()
  media_common_reference_library()

  # Our messages against libprotobuf; each message type adds its
  # <message>_reference.cpp and <message>_differential_test.cpp.
  add_executable(media_common_differential_tests
    src/differential/random_values.cpp
    src/differential/request_reference.cpp
    src/differential/request_differential_test.cpp
  )
  target_include_directories(media_common_differential_tests PRIVATE src src/differential)
  target_link_libraries(media_common_differential_tests PRIVATE media_common media_common_reference GTest::gtest_main)
  gtest_discover_tests(media_common_differential_tests)
endfunction()
