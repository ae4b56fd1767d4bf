#pragma once

#include "Vantorel/Core/Common/Rpc/MessageBudget.h"

#include <cstddef>
#include <string>

namespace tinyxml2
{
    class XMLDocument;
    class XMLElement;
}

// Every control-channel message is one document: "data" (version "1.0") holding "request" or
// "response", which holds the method element. Values live in attributes only.
namespace Vantorel::Core::Common::Rpc
{
    constexpr const char* RequestElementName = "request";
    constexpr const char* ResponseElementName = "response";
    constexpr const char* ExceptionElementName = "exception";

    // Appends "data" with "version" = "1.0" to an empty document and returns it.
    tinyxml2::XMLElement* AppendDataRoot(tinyxml2::XMLDocument* document);

    // "data", then kind ("request" or "response") under it, then the method element under that;
    // both are attached before this returns. Returns the method element.
    tinyxml2::XMLElement* AppendEnvelope(tinyxml2::XMLDocument* document, const char* kind, const char* methodName);

    // Whether "data" states version 1, read as a number ("1", "1.00" and "01.0" all do); an absent
    // or unreadable attribute counts as 0.
    bool HasSupportedDataVersion(const tinyxml2::XMLElement* data);

    // Checks the XML budget (MessageBudget.h) with at most maximumNodes, then parses a whole message
    // into the caller's document and checks the length of its attributes (ReceivedAttributes.h);
    // returns the first element below "request" (isRequest) or "response"; it may be named
    // "exception". A text that cannot be parsed is quoted in the failure only in part and with any
    // password blanked.
    tinyxml2::XMLElement* ParsePayloadElement(const std::string& text, bool isRequest, tinyxml2::XMLDocument* document,
                                              std::size_t maximumNodes = MaximumXmlNodes);

    // For an element named "exception": throws its "message" text unchanged as a ServerAnswerException, or
    // "No information available." when it has none. Returns for any other element.
    void ThrowIfExceptionElement(const tinyxml2::XMLElement* element);
}
