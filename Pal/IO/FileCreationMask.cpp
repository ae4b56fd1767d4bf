/*
 * Reads the process's umask as an octal number from the "Umask:" line of /proc/self/status, keeps
 * only its permission bits, and falls back to 022 when the file, the line or the number cannot be
 * read.
 */
#include "Pal/IO/FileCreationMask.h"

#include <fstream>
#include <sstream>
#include <string>

namespace Pal::IO
{
    std::int32_t ReadFileCreationMask()
    {
        constexpr std::int32_t Usual = 022;
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line))
        {
            if (line.rfind("Umask:", 0) != 0)
                continue;
            std::istringstream value(line.substr(6));
            std::int32_t mask = Usual;
            value >> std::oct >> mask;
            return value ? (mask & 0777) : Usual;
        }
        return Usual;
    }
}
