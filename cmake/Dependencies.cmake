# Every library the system links, found once for all targets.
find_package(Threads REQUIRED)
find_package(Boost 1.74 REQUIRED COMPONENTS system filesystem date_time thread)
find_package(OpenSSL 3.0 REQUIRED)
find_package(fmt REQUIRED)
find_package(spdlog REQUIRED)
find_package(tinyxml2 REQUIRED)

# Debian's UDT ships no CMake configuration. The system loads the library when it first uses UDT
# (Pal/Network/UdtLibrary.h), so its code takes the header only (Udt::headers) and links the dynamic
# loader; linking the library itself (Udt::udt) is for a test that calls it directly.
find_path(UDT_INCLUDE_DIR udt/udt.h REQUIRED)
find_library(UDT_LIBRARY NAMES udt REQUIRED PATHS /usr/lib)
if(NOT TARGET Udt::headers)
    add_library(Udt::headers INTERFACE IMPORTED)
    set_target_properties(Udt::headers PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${UDT_INCLUDE_DIR})
endif()
if(NOT TARGET Udt::udt)
    add_library(Udt::udt UNKNOWN IMPORTED)
    set_target_properties(Udt::udt PROPERTIES
        IMPORTED_LOCATION ${UDT_LIBRARY}
        INTERFACE_INCLUDE_DIRECTORIES ${UDT_INCLUDE_DIR})
endif()
