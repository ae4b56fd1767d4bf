#pragma once

#include <cstddef>

namespace Vantorel::Core::Server
{
    // What a listing of a share's folder costs the server's memory, for that many files whose paths
    // beneath the share's root (rootCharacters long) hold that many characters (counted as
    // Pal::IO::WalkSize counts them), from the walk until its answer is printed: the walk's entries,
    // the lists made of them and the answer's document, and for a download's listing the packed list
    // it keeps. Measured on a download's listing, the larger of the two, of shares of many short, of
    // long and of non-ASCII paths: bench/README.md, "A download's listing of a share".
    std::size_t ListingCostOf(std::size_t files, std::size_t pathCharacters, std::size_t rootCharacters);
}
