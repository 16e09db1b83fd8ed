# The codec core and the media.common messages. Included by CMakeLists.txt.
list(APPEND MEDIA_COMMON_SOURCES
  src/decode_error.cpp
  src/debug_form.cpp
  src/effect.cpp
  src/request.cpp
  src/transformation.cpp
  src/unicode_tables.cpp
  src/wire/input.cpp
  src/wire/utf8.cpp
  src/wire/wire_type.cpp
)

function(media_common_messages_tests)
  add_executable(media_common_codec_tests
    src/decode_error_test.cpp
    src/debug_form_test.cpp
    src/request_test.cpp
    src/wire/input_test.cpp
    src/wire/fields_test.cpp
    src/wire/message_test.cpp
  )
  target_include_directories(media_common_codec_tests PRIVATE src)
  target_link_libraries(media_common_codec_tests PRIVATE media_common GTest::gtest_main)
  gtest_discover_tests(media_common_codec_tests)
endfunction()
