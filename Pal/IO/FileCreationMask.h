#pragma once

#include <cstdint>

namespace Pal::IO
{
    // The process's file-creation mask (the permission bits a newly created file does not get), read
    // without changing it: the system call that reads it sets it too, which would race with other
    // threads creating files. 022 when it cannot be read.
    std::int32_t ReadFileCreationMask();
}
