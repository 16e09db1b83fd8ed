# Third-party packages, all from Debian.
find_package(Threads REQUIRED)

find_path(ASIO_INCLUDE_DIR asio.hpp REQUIRED)
add_library(asio INTERFACE)
target_include_directories(asio SYSTEM INTERFACE ${ASIO_INCLUDE_DIR})
target_compile_definitions(asio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED)
target_link_libraries(asio INTERFACE Threads::Threads)

find_package(GTest REQUIRED)

# libprotobuf: the reference that our own codec is tested and timed against.
find_package(Protobuf REQUIRED)

if(TQ_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()

# libuuid: the version-4 UUIDs of the manager's probe requests.
find_path(UUID_INCLUDE_DIR uuid/uuid.h REQUIRED)
find_library(UUID_LIBRARY uuid REQUIRED)
add_library(libuuid INTERFACE)
target_include_directories(libuuid SYSTEM INTERFACE ${UUID_INCLUDE_DIR})
target_link_libraries(libuuid INTERFACE ${UUID_LIBRARY})
