# The warnings that our own code is held to, on one target: the root
# CMakeLists.txt has every target of ours link it. Third-party code (GoogleTest
# built from source, libFuzzer, the headers of Asio and the other packages) is
# not held to them.
option(TQ_WARNINGS_AS_ERRORS "Turn the warnings of our own code into errors (the presets take it from the environment; .ci/run sets it)" OFF)

add_library(tq_warnings INTERFACE)
target_compile_options(tq_warnings INTERFACE -Wall -Wextra -Wpedantic $<$<BOOL:${TQ_WARNINGS_AS_ERRORS}>:-Werror>)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  # g++ 12's optimiser reports false positives inside libstdc++'s own string
  # and variant code (GCC PR 105329, 105651); they say nothing of ours (see
  # core/COMPILER_WORKAROUNDS.md).
  target_compile_options(tq_warnings INTERFACE
    $<$<NOT:$<CONFIG:Debug>>:-Wno-restrict>
    $<$<NOT:$<CONFIG:Debug>>:-Wno-array-bounds>
    $<$<NOT:$<CONFIG:Debug>>:-Wno-maybe-uninitialized>
    $<$<NOT:$<CONFIG:Debug>>:-Wno-stringop-overread>)
endif()
