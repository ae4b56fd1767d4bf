#pragma once

#include "Pal/IO/FileHandle.h"

#include <cstdint>
#include <string>

// A partial file carries, in an extended attribute written when it is created, the size and
// modification time of the source whose bytes it holds. Only a partial file whose record names the
// very source being sent now is resumed: one of another version, of an older release, or on a file
// system that keeps no such attributes starts again from its first byte.
namespace Vantorel::Core::Types::IO
{
    // "user.vantorel.source".
    extern const char* const PartialSourceAttribute;

    // The source as a record names it: its size and its modification time in whole seconds, as file
    // lists carry it (below 1970 counts as 1970).
    struct PartialSource
    {
        std::int64_t size = 0;
        std::int64_t modifiedSeconds = 0;
    };

    // The record's text for the source, e.g. "size=73400320 modified=1765870000".
    std::string PartialSourceText(const PartialSource& source);

    // Writes the record onto the open partial file; false when the file system keeps no such
    // attributes (the file is then never resumed) or refuses it.
    bool WritePartialSource(const Pal::IO::FileHandle& partial, const PartialSource& source);

    // Whether the open partial file's record names this source: false without a record, with another
    // one, or where records cannot be read.
    bool HasPartialSource(const Pal::IO::FileHandle& partial, const PartialSource& source);

    // A modification time in whole seconds as file lists give it: clamped to 1970 and to the last
    // time they can carry.
    std::int64_t ListedSeconds(std::int64_t secondsSinceEpoch);
}
