/*
 * Reads and writes the server's XML settings file. LoadServerSettings builds a Reader over the
 * path. The Reader reads the whole text, parses it with tinyxml2, checks the root's name and
 * version, and passes each child of the root to ReadSection, which fills a default ServerSettings
 * section by section. Every check fails through Reader::Fail, so each error is thrown as one line
 * naming the file and, where known, the line of the offending element. SaveServerSettings builds
 * the same elements in a tinyxml2 document and leaves out attributes and sections that hold
 * nothing or their default.
 */
#include "Vantorel/Host/ServerSettings.h"

#include "Pal/IO/File.h"
#include "Pal/IO/FileSystem.h"
#include "Pal/Network/Ipv4Address.h"
#include "Pal/RuntimeException.h"
#include "Pal/Text/Text.h"
#include "Pal/Text/Utf8.h"
#include "Pal/Xml/Xml.h"

#include <tinyxml2.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace Vantorel::Host
{
    namespace
    {
        using Core::Common::Channel::ChannelType;
        using Core::Types::IO::MountPointInformation;

        constexpr const char* RootName = "vantorelConfiguration";
        // The version attribute may be left out, and a file without it is read as this version;
        // any other value is refused.
        constexpr const char* CurrentVersion = "1";

        // Knows the file's name, so that every complaint can say where.
        class Reader
        {
        public:
            explicit Reader(std::wstring path) : path_(std::move(path)) {}

            // Line 0 stands for the file as a whole.
            [[noreturn]] void Fail(int line, const std::string& reason) const
            {
                if (line <= 0)
                    Pal::Throw(Pal::ToUtf8(path_), ": ", reason);
                Pal::Throw(Pal::ToUtf8(path_), ":", line, ": ", reason);
            }

            // Returns tinyxml2's pointer into the parsed document, so the text is valid only while
            // that document lives.
            const char* Required(const tinyxml2::XMLElement& element, const char* name) const
            {
                const char* const value = element.Attribute(name);
                if (value == nullptr)
                    Fail(element.GetLineNum(), std::string("\"") + element.Name() + "\" needs the attribute \"" +
                                                   name + "\"");
                return value;
            }

            std::int64_t Number(const tinyxml2::XMLElement& element, const char* name, std::int64_t minimum,
                                std::int64_t maximum) const
            {
                const char* const text = Required(element, name);
                char* end = nullptr;
                // strtoll sets errno only on overflow, so a stale ERANGE left by an earlier call
                // would otherwise reject a valid number.
                errno = 0;
                const long long value = std::strtoll(text, &end, 10);
                // An empty text fails, and so do trailing characters: "0x10" stops at 'x', and "12
                // " stops at the space. A value that overflows long long or falls outside the
                // bounds also fails. strtoll itself skips leading whitespace and accepts a sign.
                if (*text == '\0' || *end != '\0' || errno == ERANGE || value < minimum || value > maximum)
                    Fail(element.GetLineNum(), std::string("\"") + name + "\" must be a whole number from " +
                                                   std::to_string(minimum) + " to " + std::to_string(maximum) +
                                                   ", not \"" + text + "\"");
                return value;
            }

            // An absent attribute means no limit; a present one must be at least 1, so 0 cannot be
            // used to mean unlimited.
            std::optional<std::int64_t> OptionalLimit(const tinyxml2::XMLElement& element, const char* name) const
            {
                if (element.Attribute(name) == nullptr)
                    return std::nullopt;
                return Number(element, name, 1, std::numeric_limits<std::int64_t>::max());
            }

            std::int32_t OptionalSessionLimit(const tinyxml2::XMLElement& element, const char* name,
                                              std::int32_t defaultValue) const
            {
                // An absent attribute yields the default, which overwrites any value from an
                // earlier sessions element.
                if (element.Attribute(name) == nullptr)
                    return defaultValue;
                return static_cast<std::int32_t>(Number(element, name, 1, std::numeric_limits<std::int32_t>::max()));
            }

            bool Flag(const tinyxml2::XMLElement& element, const char* name) const
            {
                const std::string text = Required(element, name);
                // Only the exact lowercase words pass; "True" or "1" fail.
                if (text == "true")
                    return true;
                if (text == "false")
                    return false;
                Fail(element.GetLineNum(), std::string("\"") + name + "\" must be \"true\" or \"false\", not \"" +
                                               text + "\"");
            }

            void ReadInterfaces(const tinyxml2::XMLElement& element, ServerSettings& settings) const
            {
                for (const tinyxml2::XMLElement* child = element.FirstChildElement(); child != nullptr;
                     child = child->NextSiblingElement())
                {
                    // Each child must be an interface element whose address TryParseIpv4Address
                    // accepts. The address is kept as written, not as the parsed number, and a
                    // second interfaces section adds to the first.
                    ExpectName(*child, "interface");
                    const std::string address = Required(*child, "address");
                    std::uint32_t parsed = 0;
                    if (!Pal::Network::TryParseIpv4Address(address, parsed))
                        Fail(child->GetLineNum(), "\"" + address + "\" is not an IPv4 address");
                    settings.interfaces.push_back(address);
                }
            }

            void ReadShares(const tinyxml2::XMLElement& element, ServerSettings& settings) const
            {
                for (const tinyxml2::XMLElement* child = element.FirstChildElement(); child != nullptr;
                     child = child->NextSiblingElement())
                {
                    ExpectName(*child, "share");
                    // A missing buffered attribute means false; a present one must be a valid
                    // flag.
                    MountPointInformation share(Pal::FromUtf8(Required(*child, "name")),
                                                Pal::FromUtf8(Required(*child, "path")),
                                                child->Attribute("buffered") != nullptr && Flag(*child, "buffered"));
                    // CheckShares runs on the shares read so far plus this one. Whatever it
                    // rejects is then reported at the line of the share that made the list fail,
                    // not for the file as a whole.
                    std::vector<MountPointInformation> checked = settings.shares;
                    checked.push_back(share);
                    try
                    {
                        CheckShares(checked);
                    }
                    catch (const std::exception& exception)
                    {
                        Fail(child->GetLineNum(), exception.what());
                    }
                    settings.shares.push_back(std::move(share));
                }
            }

            void ExpectName(const tinyxml2::XMLElement& element, const char* name) const
            {
                // An element out of place fails, whether it is misspelled or a section placed
                // inside a list.
                if (std::strcmp(element.Name(), name) != 0)
                    Fail(element.GetLineNum(), std::string("unexpected element \"") + element.Name() +
                                                   "\" where \"" + name + "\" belongs");
            }

            void ReadSection(const tinyxml2::XMLElement& element, ServerSettings& settings) const
            {
                const std::string name = element.Name();
                // A section that appears twice is read twice: interfaces and shares add to what
                // came before, and the others overwrite it.
                if (name == "interfaces")
                    ReadInterfaces(element, settings);
                else if (name == "ports")
                {
                    // All three ports are required. 0 is allowed and, through EffectivePort,
                    // stands for the default port.
                    settings.controlPort = static_cast<std::int32_t>(Number(element, "control", 0, 65535));
                    settings.tcpDataPort = static_cast<std::int32_t>(Number(element, "tcpData", 0, 65535));
                    settings.udpDataPort = static_cast<std::int32_t>(Number(element, "udpData", 0, 65535));
                }
                else if (name == "bandwidth")
                {
                    settings.uploadLimit = OptionalLimit(element, "upload");
                    settings.downloadLimit = OptionalLimit(element, "download");
                }
                else if (name == "transferReport")
                    settings.transferReportEnabled = Flag(element, "enabled");
                else if (name == "connection")
                {
                    const char* const type = element.Attribute("preferredChannelType");
                    // A missing attribute resets the preference, so a later connection element
                    // without it undoes an earlier one.
                    if (type == nullptr)
                        settings.preferredChannelType.reset();
                    else if (std::strcmp(type, "tcp") == 0)
                        settings.preferredChannelType = ChannelType::Tcp;
                    else if (std::strcmp(type, "udt") == 0)
                        settings.preferredChannelType = ChannelType::Udt;
                    else
                        Fail(element.GetLineNum(), std::string("\"preferredChannelType\" must be \"tcp\" or "
                                                               "\"udt\", not \"") +
                                                       type + "\"");
                }
                else if (name == "sessions")
                {
                    settings.sessionLimits.perUser =
                        OptionalSessionLimit(element, "perUser", Core::Server::SessionLimits::DefaultPerUser);
                    settings.sessionLimits.total =
                        OptionalSessionLimit(element, "total", Core::Server::SessionLimits::DefaultTotal);
                }
                else if (name == "requests")
                    settings.requestMemoryBudget = static_cast<std::uint64_t>(
                        Number(element, "memory", static_cast<std::int64_t>(MinimumRequestMemoryBudget),
                               std::numeric_limits<std::int64_t>::max()));
                else if (name == "shares")
                    ReadShares(element, settings);
                else
                    Fail(element.GetLineNum(), "unknown element \"" + name + "\"");
            }

            // The checks run in order: read, parse, root name, version, then the sections in file
            // order. The first failure throws, so a file that fails yields no partial settings.
            ServerSettings Read() const
            {
                std::string text;
                try
                {
                    text = Pal::IO::ReadAllText(path_);
                }
                catch (const std::exception& exception)
                {
                    // A file that cannot be read reports the reason for the file as a whole.
                    Fail(0, exception.what());
                }
                tinyxml2::XMLDocument document;
                // ErrorLineNum is the line at which tinyxml2 stopped parsing.
                if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS)
                    Fail(document.ErrorLineNum(), std::string("not well-formed XML (") + document.ErrorName() + ")");
                const tinyxml2::XMLElement* const root = document.RootElement();
                if (root == nullptr)
                    Fail(1, "the file holds no element");
                // The element name is compared case-sensitively, so "VantorelConfiguration" is
                // refused.
                if (std::strcmp(root->Name(), RootName) != 0)
                    Fail(root->GetLineNum(), std::string("the top element must be \"") + RootName + "\"");
                const char* const version = root->Attribute("version");
                if (version != nullptr && std::strcmp(version, CurrentVersion) != 0)
                    Fail(root->GetLineNum(), std::string("unsupported version \"") + version + "\"");

                ServerSettings settings;
                for (const tinyxml2::XMLElement* child = root->FirstChildElement(); child != nullptr;
                     child = child->NextSiblingElement())
                    ReadSection(*child, settings);
                return settings;
            }

        private:
            std::wstring path_;
        };

        // InsertNewChildElement makes the element in the parent's document, appends it last and
        // returns it, so that attributes can be set on it.
        tinyxml2::XMLElement* Append(tinyxml2::XMLElement* parent, const char* name)
        {
            return parent->InsertNewChildElement(name);
        }
    }

    std::int32_t EffectivePort(std::int32_t configured, std::int32_t defaultPort)
    {
        // EffectivePort(0, 30303) gives 30303, and EffectivePort(40000, 30303) gives 40000.
        return configured == 0 ? defaultPort : configured;
    }

    ServerSettings LoadServerSettings(const std::wstring& path)
    {
        return Reader(path).Read();
    }

    void SaveServerSettings(const ServerSettings& settings, const std::wstring& path)
    {
        // The whole document is built in memory and written in one call at the end.
        tinyxml2::XMLDocument document;
        document.InsertEndChild(document.NewDeclaration());
        tinyxml2::XMLElement* const root = document.NewElement(RootName);
        document.InsertEndChild(root);
        root->SetAttribute("version", CurrentVersion);

        // The interfaces, ports, bandwidth, transferReport, connection and shares elements are
        // always written, even when empty. The sessions and requests elements are written only
        // when they hold something.
        tinyxml2::XMLElement* const interfaces = Append(root, "interfaces");
        for (const std::string& address : settings.interfaces)
            Append(interfaces, "interface")->SetAttribute("address", address.c_str());

        tinyxml2::XMLElement* const ports = Append(root, "ports");
        ports->SetAttribute("control", settings.controlPort);
        ports->SetAttribute("tcpData", settings.tcpDataPort);
        ports->SetAttribute("udpData", settings.udpDataPort);

        tinyxml2::XMLElement* const bandwidth = Append(root, "bandwidth");
        // An unset limit is left out, and Read takes an absent attribute as no limit.
        if (settings.uploadLimit)
            bandwidth->SetAttribute("upload", static_cast<std::int64_t>(*settings.uploadLimit));
        if (settings.downloadLimit)
            bandwidth->SetAttribute("download", static_cast<std::int64_t>(*settings.downloadLimit));

        Append(root, "transferReport")->SetAttribute("enabled", settings.transferReportEnabled ? "true" : "false");

        tinyxml2::XMLElement* const connection = Append(root, "connection");
        if (settings.preferredChannelType)
            connection->SetAttribute("preferredChannelType",
                                     *settings.preferredChannelType == ChannelType::Udt ? "udt" : "tcp");

        const Core::Server::SessionLimits& limits = settings.sessionLimits;
        // The sessions element appears only when a limit differs from its default, and it then
        // holds only the limits that differ. Read fills in the missing ones with the same
        // defaults.
        if (limits != Core::Server::SessionLimits())
        {
            tinyxml2::XMLElement* const sessions = Append(root, "sessions");
            if (limits.perUser != Core::Server::SessionLimits::DefaultPerUser)
                sessions->SetAttribute("perUser", limits.perUser);
            if (limits.total != Core::Server::SessionLimits::DefaultTotal)
                sessions->SetAttribute("total", limits.total);
        }

        // The requests element is written only when a budget is set.
        if (settings.requestMemoryBudget)
            Append(root, "requests")->SetAttribute("memory", static_cast<std::int64_t>(*settings.requestMemoryBudget));

        tinyxml2::XMLElement* const shares = Append(root, "shares");
        for (const MountPointInformation& share : settings.shares)
        {
            tinyxml2::XMLElement* const element = Append(shares, "share");
            element->SetAttribute("name", Pal::ToUtf8(share.displayName).c_str());
            element->SetAttribute("path", Pal::ToUtf8(share.physicalRootPath).c_str());
            // buffered is always written, although Read would take a missing one as false.
            element->SetAttribute("buffered", share.isBuffered ? "true" : "false");
        }
        Pal::Xml::SaveFile(document, path, Pal::IO::NewFileAccess::Shared);
    }
}
