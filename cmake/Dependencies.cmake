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

# The system defines the library's CCC constructor and destructor itself, since it does not link the
# library (Pal/Network/UdtRateControl.cpp): stop here when the installed library's class differs.
if(NOT UDT_CCC_MATCHES)
    try_run(UDT_CCC_CHECK_RUN UDT_CCC_CHECK_COMPILED
        ${CMAKE_BINARY_DIR}/udt-ccc-check ${CMAKE_CURRENT_LIST_DIR}/CheckUdtCcc.cpp
        CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${UDT_INCLUDE_DIR};${CMAKE_CURRENT_LIST_DIR}/.."
        LINK_LIBRARIES ${UDT_LIBRARY}
        CXX_STANDARD 17
        COMPILE_OUTPUT_VARIABLE UDT_CCC_CHECK_COMPILE_OUTPUT
        RUN_OUTPUT_VARIABLE UDT_CCC_CHECK_OUTPUT)
    if(NOT UDT_CCC_CHECK_COMPILED)
        message(FATAL_ERROR "Cannot build the check of the UDT library's CCC class:\n${UDT_CCC_CHECK_COMPILE_OUTPUT}")
    endif()
    if(NOT UDT_CCC_CHECK_RUN EQUAL 0)
        message(FATAL_ERROR "${UDT_CCC_CHECK_OUTPUT}")
    endif()
    set(UDT_CCC_MATCHES TRUE CACHE INTERNAL "The installed UDT library's CCC matches the system's copy")
endif()
