#include "Vantorel/Core/Common/Rpc/ReceivedAttributes.h"

#include "Pal/RuntimeException.h"
#include "Vantorel/Core/Common/Rpc/ControlChannelReader.h"

#include <tinyxml2.h>

#include <cstring>
#include <string>
#include <unordered_map>

namespace Vantorel::Core::Common::Rpc
{
    namespace
    {
        const std::unordered_map<std::string, std::size_t>& NamedLimits()
        {
            static const std::unordered_map<std::string, std::size_t> limits{
                // Paths, and the labels and transfer names that the client makes of them.
                {"relativePath", PathAttributeLimit},
                {"fromRelative", PathAttributeLimit},
                {"toRelative", PathAttributeLimit},
                {"fullPath", PathAttributeLimit},
                {"rootName", PathAttributeLimit},
                {"name", PathAttributeLimit},
                {"value", PathAttributeLimit},
                {"path", PathAttributeLimit},
                {"homeDirectory", PathAttributeLimit},
                {"homeDirectoryRaw", PathAttributeLimit},
                {"physicalRootPath", PathAttributeLimit},
                {"sourceLabel", PathAttributeLimit},
                {"destinationLabel", PathAttributeLimit},
                {"transferName", PathAttributeLimit},
                // Share, user and host names.
                {"displayName", NameAttributeLimit},
                {"mountPoint", NameAttributeLimit},
                {"sourceMountPoint", NameAttributeLimit},
                {"destinationMountPoint", NameAttributeLimit},
                {"lockedToHomeMountPoint", NameAttributeLimit},
                {"userName", NameAttributeLimit},
                {"username", NameAttributeLimit},
                {"clientUser", NameAttributeLimit},
                {"clientHost", NameAttributeLimit},
                // Texts for people.
                {"message", TextAttributeLimit},
                {"faultString", TextAttributeLimit},
                {"text", TextAttributeLimit},
                // The server's log, the one text that is bulk by nature (its host sends the last
                // 256 KiB): only the answer's own limit bounds it, and it is never widened.
                {"logPayload", MessageLimit},
            };
            return limits;
        }

        void CheckAttributes(const tinyxml2::XMLElement& element)
        {
            for (const tinyxml2::XMLAttribute* attribute = element.FirstAttribute(); attribute != nullptr;
                 attribute = attribute->Next())
            {
                // Value() only resolves character references, in place: the text never grows.
                if (std::strlen(attribute->Value()) > AttributeLimitFor(attribute->Name()))
                    Pal::Throw("RPC data holds an attribute longer than its limit: ", attribute->Name());
            }
        }
    }

    std::size_t AttributeLimitFor(const char* name)
    {
        const auto& limits = NamedLimits();
        const auto found = limits.find(name);
        return found == limits.end() ? ShortAttributeLimit : found->second;
    }

    void CheckReceivedAttributes(const tinyxml2::XMLDocument& document)
    {
        // Depth first without recursion; the XML budget keeps documents shallow, but a walk needs no stack.
        const tinyxml2::XMLElement* element = document.FirstChildElement();
        while (element != nullptr)
        {
            CheckAttributes(*element);
            if (const tinyxml2::XMLElement* child = element->FirstChildElement())
            {
                element = child;
                continue;
            }
            while (element != nullptr && element->NextSiblingElement() == nullptr)
            {
                const tinyxml2::XMLNode* parent = element->Parent();
                element = parent != nullptr ? parent->ToElement() : nullptr;
            }
            if (element != nullptr)
                element = element->NextSiblingElement();
        }
    }
}
