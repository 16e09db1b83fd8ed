# Preloaded (cmake -C) by scripts/fuzz and scripts/tidy, the builds that read
# the code with clang 16 (see core/COMPILER_WORKAROUNDS.md): it announces a
# concepts level below the one that libstdc++ 12's <expected> tests for, and
# this asio enables co_await for clang only with <experimental/coroutine>.
set(CMAKE_CXX_FLAGS "-U__cpp_concepts -D__cpp_concepts=202002L -DASIO_HAS_CO_AWAIT=1 -DASIO_HAS_STD_COROUTINE=1"
    CACHE STRING "")
