#include "Vantorel/Core/Types/IO/RelativePathValidation.h"

#include "Pal/IO/Path.h"
#include "Pal/RuntimeException.h"
#include "Pal/Text/PathText.h"
#include "Vantorel/Core/Types/IO/PartialFiles.h"

#include <algorithm>
#include <cstdint>

namespace Vantorel::Core::Types::IO
{
    namespace
    {
        bool IsControlCharacter(wchar_t character)
        {
            return (character > 0 && character < 0x20) || character == 0x7F;
        }

        // The bytes that the character takes in UTF-8.
        std::size_t Utf8Length(wchar_t character)
        {
            const auto value = static_cast<std::uint32_t>(character);
            return value < 0x80 ? 1 : value < 0x800 ? 2 : value < 0x10000 ? 3 : 4;
        }

        bool IsEmptyOrDotComponent(const std::wstring& path, std::size_t begin, std::size_t end)
        {
            return end == begin || (end == begin + 1 && path[begin] == L'.');
        }
    }

    InvalidReceivedPath::InvalidReceivedPath(const std::string& reason) : Pal::RuntimeException(reason) {}

    InvalidReceivedPath::~InvalidReceivedPath() = default;

    namespace
    {
        void RefuseUnlessValid(const std::wstring& path)
        {
            if (path.empty())
                Pal::Throw("Relative path cannot be empty.");
            // Before anything else looks at it: a path that no file system can hold may be very long.
            if (path.size() >= MaximumPathBytes)
                Pal::Throw("Relative path is longer than the system allows.");
            std::size_t pathBytes = 0;
            std::size_t nameBytes = 0;
            for (const wchar_t character : path)
            {
                if (character == L'\0')
                    Pal::Throw("Relative path cannot contain a NUL character.");
                if (IsControlCharacter(character))
                    Pal::Throw("Relative path cannot contain a control character.");
                const std::size_t bytes = Utf8Length(character);
                pathBytes += bytes;
                nameBytes = character == L'/' || character == L'\\' ? 0 : nameBytes + bytes;
                if (nameBytes > MaximumNameBytes)
                    Pal::Throw("Relative path holds a name longer than the system allows.");
            }
            if (pathBytes >= MaximumPathBytes)
                Pal::Throw("Relative path is longer than the system allows.");

            // With both separators as slashes, a leading backslash is refused like a leading slash.
            const std::wstring slashed = Pal::IO::ToForwardSlashes(path);
            Pal::IO::ValidateRelativePath(slashed);

            std::size_t begin = 0;
            while (true)
            {
                const std::size_t end = std::min(slashed.find(L'/', begin), slashed.size());
                if (IsEmptyOrDotComponent(slashed, begin, end))
                    Pal::Throw("Relative path cannot contain an empty or '.' component.");
                if (end == slashed.size())
                    break;
                begin = end + 1;
            }
            // The receiver writes every file under its name and this suffix until it is complete; a file
            // that arrives under such a name would be taken for another file's partial state and renamed
            // over that file.
            if (IsPartialFilePath(slashed))
                Pal::Throw("Relative path cannot name a partial file.");
        }
    }

    void ValidateReceivedRelativePath(const std::wstring& path)
    {
        try
        {
            RefuseUnlessValid(path);
        }
        catch (const Pal::RuntimeException& refusal)
        {
            throw InvalidReceivedPath(refusal.what());
        }
    }

    bool IsValidReceivedRelativePath(const std::wstring& path) noexcept
    {
        try
        {
            ValidateReceivedRelativePath(path);
            return true;
        }
        catch (...)
        {
            return false;
        }
    }
}
