# Every library the system links, found once for all targets.
find_package(Threads REQUIRED)
find_package(Boost 1.74 REQUIRED COMPONENTS system filesystem date_time thread)
find_package(OpenSSL 3.0 REQUIRED)
find_package(fmt REQUIRED)
find_package(spdlog REQUIRED)
find_package(tinyxml2 REQUIRED)

# Debian's UDT ships no CMake configuration.
find_path(UDT_INCLUDE_DIR udt/udt.h REQUIRED)
find_library(UDT_LIBRARY NAMES udt REQUIRED PATHS /usr/lib)
if(NOT TARGET Udt::udt)
    add_library(Udt::udt UNKNOWN IMPORTED)
    set_target_properties(Udt::udt PROPERTIES
        IMPORTED_LOCATION ${UDT_LIBRARY}
        INTERFACE_INCLUDE_DIRECTORIES ${UDT_INCLUDE_DIR})
endif()
