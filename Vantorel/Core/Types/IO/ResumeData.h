#pragma once

#include "Pal/IO/ConfinedRoot.h"
#include "Pal/RuntimeException.h"
#include "Vantorel/Core/Types/IO/AbsoluteFileInformation.h"
#include "Vantorel/Core/Types/IO/RelativeFileInformation.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Vantorel::Core::Types::IO
{
    // Resume offsets are whole multiples of this many bytes on every peer (it is part of the wire),
    // whatever the local page size.
    constexpr std::int64_t ResumePageSize = 4096;

    // For one file of a transfer list (by its index), the byte at which its data resumes.
    class ResumeData
    {
    public:
        ResumeData() = default;
        ResumeData(std::int32_t index, std::int64_t resumeOffset) : index_(index), resumeOffset_(resumeOffset) {}

        std::int32_t GetIndex() const { return index_; }
        std::int64_t GetResumeOffset() const { return resumeOffset_; }

        // Throws "Invalid index for resume offset, value is outside the size of the collection it is
        // intended for." unless 0 <= index < count.
        void CheckIndex(std::size_t count) const;

        friend bool operator==(const ResumeData& a, const ResumeData& b)
        {
            return a.index_ == b.index_ && a.resumeOffset_ == b.resumeOffset_;
        }
        friend bool operator!=(const ResumeData& a, const ResumeData& b) { return !(a == b); }

    private:
        std::int32_t index_ = 0;
        std::int64_t resumeOffset_ = 0;
    };

    // A partial file that another transfer is writing: it is not shared, and the transfer that would
    // need it is refused with this reason.
    class PartialFileInUse : public Pal::RuntimeException
    {
    public:
        PartialFileInUse(const std::string& message, std::wstring partialPath)
            : Pal::RuntimeException(message), partialPath_(std::move(partialPath))
        {
        }

        // The partial file's path beneath the destination folder, for a peer that is not to learn
        // where that folder lies.
        const std::wstring& PartialPath() const { return partialPath_; }

    private:
        std::wstring partialPath_;
    };

    // Run by the receiving side before a transfer: for each file whose partial file lies under the
    // destination folder as a regular file, its index and the partial file's size lowered to a multiple
    // of ResumePageSize, unless that exceeds the file's size. Ascending index order. A relative path that
    // fails ValidateReceivedRelativePath fails the whole computation.
    // A partial file is resumed only when its record (PartialFileRecord.h) names the file's size and
    // modification time and it has no second name; another one is left out, to be replaced from the
    // first byte. One that another transfer is writing fails the computation with PartialFileInUse:
    // "File " followed by its quoted path and " is being received by another transfer.".
    // The partial files are looked at beneath the destination by descriptor; a link under a partial
    // name is no partial file. A destination folder that does not exist holds nothing to resume.
    std::vector<ResumeData> ComputeResumeData(const std::wstring& destinationDirectory,
                                              const std::vector<RelativeFileInformation>& files);
    std::vector<ResumeData> ComputeResumeData(const Pal::IO::ConfinedRoot& destination,
                                              const std::vector<RelativeFileInformation>& files);

    // Every file at offset 0 except those the resume list names; a later entry for an index overrides an
    // earlier one. A bad index fails with CheckIndex's text; an offset below 0, beyond the file's size or
    // not a multiple of ResumePageSize fails with "Invalid resume offset, value is outside the file or not
    // a multiple of the page size.". Nothing is returned on failure.
    std::vector<AbsoluteFileInformationWithResumeOffset> AttachResumeOffsets(
        const std::vector<AbsoluteFileInformation>& files, const std::vector<ResumeData>& resumeList);
    std::vector<RelativeFileInformationWithResumeOffset> AttachResumeOffsetsToRelative(
        const std::vector<RelativeFileInformation>& files, const std::vector<ResumeData>& resumeList);
}
