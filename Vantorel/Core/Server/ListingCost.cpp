#include "Vantorel/Core/Server/ListingCost.h"

#include <limits>

namespace Vantorel::Core::Server
{
    namespace
    {
        // Each file's records and its share of the lists, the packed list and the answer's element;
        // each character of its paths, held as wide characters in the walk and the lists and encoded
        // in the answer's document; each of the share's own path, in every absolute path.
        constexpr std::size_t BytesPerFile = 768;
        constexpr std::size_t BytesPerCharacter = 32;
        constexpr std::size_t BytesPerRootCharacter = 12;
    }

    std::size_t ListingCostOf(std::size_t files, std::size_t pathCharacters, std::size_t rootCharacters)
    {
        const std::size_t limit = std::numeric_limits<std::size_t>::max();
        if (rootCharacters > (limit - BytesPerFile) / BytesPerRootCharacter)
            return limit;
        const std::size_t perFile = BytesPerFile + rootCharacters * BytesPerRootCharacter;
        if (files > limit / perFile || pathCharacters > limit / 2 / BytesPerCharacter)
            return limit;
        const std::size_t forFiles = files * perFile;
        const std::size_t forPaths = pathCharacters * BytesPerCharacter;
        return forFiles > limit - forPaths ? limit : forFiles + forPaths;
    }
}
