#pragma once

#include <string>
#include <vector>

namespace tinyxml2
{
    class XMLElement;
}

namespace Vantorel::Core::Common::Rpc
{
    // Appends "mountPoints" with one "mountPoint" per name, in order, each carrying "displayName"
    // (URL-encoded UTF-8). An empty list is the childless "mountPoints".
    void WriteMountPointNames(const std::vector<std::wstring>& names, tinyxml2::XMLElement* element);

    // The "displayName" of every "mountPoint" below the first child "mountPoints", in document order;
    // no "mountPoints" fails with "Null pointer: mountPoints".
    std::vector<std::wstring> ReadMountPointNames(const tinyxml2::XMLElement* element);
}
