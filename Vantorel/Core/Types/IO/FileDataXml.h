#pragma once

#include "Pal/Xml/DeferredChildren.h"
#include "Vantorel/Core/Types/IO/RelativeFileInformation.h"
#include "Vantorel/Core/Types/IO/ResumeData.h"

#include <tinyxml2.h>

#include <string>

// The attributes of the "fileData" and "resumeData" records of the control channel.
namespace Vantorel::Core::Common::Rpc
{
    // "name" (URL-encoded UTF-8), "isDirectory" ("1"/"0"), "permissions" (unsigned decimal), "size"
    // (signed decimal), "lastModifiedTime" (whole seconds since 1970-01-01 00:00:00 UTC, 64-bit).
    void WriteFileData(const Types::IO::RelativeFileInformation& record, tinyxml2::XMLElement* element);
    // The same attributes, in the same order, to the writer's element (Pal::Xml::ElementWriter), which
    // may print them as they come; encodedName is room for the encoded name, reused from record to record.
    void WriteFileDataAttributes(const Types::IO::RelativeFileInformation& record, Pal::Xml::ElementWriter& writer,
                                 std::string& encodedName);
    // "name", "size" and "lastModifiedTime" are required ("String attribute missing: name", "Int64
    // attribute missing: " and the name otherwise; std::stoll's errors for a size or time that is not
    // a number); an absent or unreadable "isDirectory" reads as false and "permissions" as 0. A time
    // before 1970 reads as 1970-01-01 00:00:00. The name is not validated here: a listing's parent entry
    // ends with ".."; paths to be joined to a local folder go through ValidateReceivedRelativePath.
    Types::IO::RelativeFileInformation ReadFileData(const tinyxml2::XMLElement* element);

    // "index" (signed decimal) and "resumeOffset" (signed decimal).
    void WriteResumeData(const Types::IO::ResumeData& record, tinyxml2::XMLElement* element);
    // "resumeOffset" is required; an absent or unreadable "index" reads as 0.
    Types::IO::ResumeData ReadResumeData(const tinyxml2::XMLElement* element);
}
