/*
 * Writes and reads the user account list as an XML document whose root "data" element carries the
 * record version and holds the list in user-file form. Save builds the whole tree in memory and
 * writes it in one call with private access. Load parses the file, checks only the major version
 * and hands the "data" element to UserAccountData::FromXml.
 */
#include "Vantorel/Core/Common/User/UserAccountFile.h"

#include "Pal/IO/File.h"
#include "Pal/RuntimeException.h"
#include "Pal/Xml/Xml.h"

#include <tinyxml2.h>

#include <optional>

namespace Vantorel::Core::Common::User
{
    namespace
    {
        constexpr const char* DataElementName = "data";
        constexpr const char* VersionName = "version";
    }

    void UserAccountFile::Save(const std::vector<UserAccountData>& accounts, const std::wstring& path)
    {
        tinyxml2::XMLDocument document;
        {
            Pal::Xml::NewChildElement data = Pal::Xml::NewChildElement::NewRootElement(&document, DataElementName);
            Pal::Xml::SetStringAttribute(VersionName, UserAccountRecordVersion.ToString(), data.Element());
            UserAccountData::WriteListXml(accounts, data.Element(), UserAccountRecordVersion, UserFileSerialization);
        }
        // The file holds password hashes: nobody else may read it.
        Pal::Xml::SaveFile(document, path, Pal::IO::NewFileAccess::Private);
    }

    std::vector<UserAccountData> UserAccountFile::Load(const std::wstring& path)
    {
        tinyxml2::XMLDocument document;
        Pal::Xml::LoadFile(path, document);
        // Only a "data" element at the root is looked up; one nested deeper is not found.
        const tinyxml2::XMLElement* data = document.FirstChildElement(DataElementName);
        if (data == nullptr)
            Pal::Throw("Data XML node not found");
        const std::optional<std::string> version = Pal::Xml::GetOptionalStringAttribute(VersionName, data);
        // "1.1" or "1.7" passes and "2.0" throws; a missing or empty attribute skips the check.
        if (version && !version->empty() && Types::SoftwareVersion::Parse(*version).GetMajor() != 1)
            Pal::Throw("Invalid XML configuration version, only supporting version 1.");
        return UserAccountData::FromXml(data, UserFileSerialization);
    }
}
