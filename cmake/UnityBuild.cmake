# Batched compilation of a library (CMake's unity build): the sources of a batch are compiled by one
# compiler run, so the headers they share are parsed and their inline code generated once per batch
# instead of once per file. It roughly halves a clean build, but an edit recompiles its whole batch,
# so it is off by default and on in CI (scripts/test, scripts/fuzz): -DVANTOREL_UNITY_BUILD=ON.
#
# A batch is one translation unit, so two files of a batch must not define the same file-local name.
# The files that cannot share a batch compile on their own:
#  - files with file-local C string constants (the XML names of messages and stored files repeat the
#    same names from file to file; found by the pattern below, so new ones are kept out as well);
#  - generated sources (Qt's resource data);
#  - the files listed in VANTOREL_UNITY_BUILD_ALONE (other file-local names that clash, or a class whose
#    member uses a file-local type, which GCC warns of once a batch holds another file).
# A clash shows up as "redefinition of ... {anonymous}::Name" in a unity_*.cxx: add the file named in
# the message to the list.
option(VANTOREL_UNITY_BUILD "Compile the libraries' sources in batches (faster clean builds, as in CI)" OFF)
set(VANTOREL_UNITY_BUILD_BATCH_SIZE 8 CACHE STRING "Sources per batch of the unity build")

set(VANTOREL_UNITY_BUILD_ALONE
    Pal/IO/DirectoryListing.cpp
    Pal/IO/FileHandle.cpp
    Pal/IO/SpecialFolders.cpp
    Vantorel/Applications/TolvanrixModel/MainModelTransfers.cpp
    Vantorel/Applications/TolvanrixModel/Session/TransferReport/TransferReportModel.cpp
    Vantorel/Core/Client/RemoteClientTransfers.cpp
    Vantorel/Engine/SingleWatcher.cpp)

function(vantorel_unity_build target root)
    if(NOT VANTOREL_UNITY_BUILD)
        return()
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VANTOREL_UNITY_BUILD_BATCH_SIZE})
    get_filename_component(root ${root} ABSOLUTE)
    get_target_property(sources ${target} SOURCES)
    foreach(source ${sources})
        if(NOT source MATCHES "\\.cpp$")
            continue()
        endif()
        file(RELATIVE_PATH relative ${root} ${source})
        set(alone OFF)
        string(FIND ${source} ${CMAKE_BINARY_DIR}/ in_build_folder)
        if(NOT EXISTS ${source} OR relative MATCHES "^\\.\\./" OR in_build_folder EQUAL 0)
            # Generated sources (Qt's resource data) keep their own file-local names apart.
            set(alone ON)
        elseif(relative IN_LIST VANTOREL_UNITY_BUILD_ALONE)
            set(alone ON)
        else()
            file(STRINGS ${source} constants REGEX "constexpr[^=]*char[^=]*\\*[^=]*=" LIMIT_COUNT 1)
            if(constants)
                set(alone ON)
            endif()
        endif()
        if(alone)
            set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        endif()
    endforeach()
endfunction()
