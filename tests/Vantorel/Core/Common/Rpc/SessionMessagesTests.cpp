/*
 * Checks the XML writers and readers of the session messages: closing a controller,
 * authentication, session verification and dynamic bandwidth. Requests are written with ToXml and
 * read back through ParsePayloadElement on a document that ReceivedRequest keeps alive. Responses
 * are read from the payload of a PackagedResult. The tests pin the exact output, the attribute
 * order and the percent-encoding. They also pin the defaults a reader gives absent attributes and
 * the runtime error messages for missing, empty or malformed values.
 */
#include "Vantorel/Core/Common/Rpc/SessionMessages.h"

#include "Vantorel/Core/Common/Rpc/Envelope.h"
#include "Vantorel/Core/Common/Rpc/ExceptionResponse.h"
#include "Vantorel/Core/Common/Rpc/PackagedResult.h"

#include "Pal/Xml/Xml.h"
#include "RpcTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace Vantorel::Core::Common::Rpc
{
    using Testing::Document;
    using Testing::RuntimeMessage;
    using Types::Network::BandwidthBitsPerSecond;
    using Types::Network::ClientType;
    using Types::Network::OperatingSystemType;
    using Types::Network::UploadDownloadLimits;

    namespace
    {
        // Fixed, distinct, non-empty GUIDs whose text forms the expected documents below spell out
        // literally; a default Pal::Guid() is the empty value several writers refuse.
        const Pal::Guid MessageId("11111111-2222-3333-4444-555555555555");
        const Pal::Guid ApplicationId("aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee");
        const Pal::Guid ConnectionId("0a0b0c0d-0e0f-1011-1213-141516171819");
        const Pal::Guid ServerId("99999999-8888-7777-6666-555555555555");
        const Pal::Guid SessionId("12345678-9abc-def0-1234-56789abcdef0");
        // Most messages write this as softwareVersion="7.7"; the authentication request instead
        // writes the version text it is given.
        constexpr Types::SoftwareVersion Version77(7, 7);

        // The method element of a request as the server reads it.
        struct ReceivedRequest
        {
            // The document member is declared before element, so it is constructed before
            // ParsePayloadElement fills it; swapping the two declarations would hand the parser an
            // unconstructed document. The element points into that document and is valid only
            // while this object lives, which is why each test keeps a named ReceivedRequest.
            explicit ReceivedRequest(const std::string& text) : element(ParsePayloadElement(text, true, &document)) {}

            tinyxml2::XMLDocument document;
            tinyxml2::XMLElement* element;
        };

        // Builds the expected full request text. The extra attributes must start with a space and
        // land after softwareVersion, which here carries the three-part text 7.7.0 rather than the
        // 7.7 the close-controller request writes.
        std::string AuthenticationRequestElement(const std::string& attributes)
        {
            return Document("request", "<authentication messageID=\"11111111-2222-3333-4444-555555555555\" "
                                       "protocolVersion=\"1\" softwareVersion=\"7.7.0\"" + attributes + "/>");
        }

        // A response with every optional part set: a UDP port, an upload limit with no download
        // limit, a connection ID, and two mount points, one holding a non-ASCII character and a
        // space so percent-encoding is exercised.
        AuthenticationResponse SampleResponse()
        {
            return AuthenticationResponse(MessageId, Version77, ServerId, true, OperatingSystemType::Linux,
                                          Channel::ChannelType::Tcp, "7.7.0", 5001,
                                          UploadDownloadLimits(BandwidthBitsPerSecond(2000000), std::nullopt), ConnectionId,
                                          true, false, {L"Projects", L"Caf\u00e9 Files"}, SessionId);
        }

        // A response document holding an "authentication" element with the given attributes and children.
        std::string AuthenticationResponseDocument(const std::string& attributes, const std::string& children)
        {
            // The attributes must start with a space; the children go in unchanged, so a case can
            // leave out any child element.
            return "<data version=\"1.0\"><response><authentication" + attributes + ">" + children +
                   "</authentication></response></data>";
        }

        // The smallest attribute set the response reader accepts, as
        // AuthenticationResponseReaderDefaults shows; the failure cases drop pieces of it.
        const std::string AllAttributes = " vantorelID=\"99999999-8888-7777-6666-555555555555\" "
                                          "sessionID=\"12345678-9abc-def0-1234-56789abcdef0\" isAdministrator=\"1\" "
                                          "operatingSystemType=\"0\"";
        // The three child elements the reader requires; limits of 0 read back as a default
        // UploadDownloadLimits.
        const std::string AllChildren = "<mountPoints/><softwareVersion version=\"7.6.1\"/>"
                                        "<upLoadDownloadLimits uploadMaximum=\"0\" downloadMaximum=\"0\"/>";
    }

    TEST(SessionMessagesTests, CloseControllerDocumentsAreByteExact)
    {
        const std::string id = MessageId.ToString();
        const std::string request = CloseControllerRequest::ToXml(CloseControllerRequest(MessageId, Version77));
        EXPECT_EQ("<data version=\"1.0\">\n    <request>\n        <closeController messageID=\"" + id +
                      "\" protocolVersion=\"1\" softwareVersion=\"7.7\"/>\n    </request>\n</data>\n",
                  request);
        EXPECT_EQ(176u, request.size());

        const std::string response = CloseControllerResponse::ToXml(CloseControllerResponse(MessageId, Version77));
        // Two bytes longer than the request, because "response" is one character longer than
        // "request" in both the opening and the closing tag.
        EXPECT_EQ(178u, response.size());
        // The first 21 bytes are the shared data line and the next 15 the indented response tag,
        // so 36 bytes in all must match.
        EXPECT_EQ(request.substr(0, 21) + "    <response>\n", response.substr(0, 36));

        PackagedResult result(response);
        // Reading back restores messageID, softwareVersion and the protocolVersion 1 the writer
        // puts in.
        const auto read = CloseControllerResponse::FromXml(result.GetPayload());
        EXPECT_EQ(MessageId, read->messageID);
        EXPECT_EQ(Version77, read->softwareVersion);
        EXPECT_EQ(1, read->protocolVersion);

        ReceivedRequest received(request);
        EXPECT_EQ(MessageId, CloseControllerRequest::FromXml(received.element)->messageID);
    }

    TEST(SessionMessagesTests, ResponsesAreReadWithoutCheckingNameOrMessageId)
    {
        // The element is named setDynamicBandwidth and has no messageID, yet
        // CloseControllerResponse reads it: the optional ID and version come back empty instead of
        // causing an error.
        PackagedResult result(Document("response", "<setDynamicBandwidth protocolVersion=\"1\"/>"));
        const auto read = CloseControllerResponse::FromXml(result.GetPayload());
        EXPECT_EQ(std::nullopt, read->messageID);
        EXPECT_EQ(std::nullopt, read->softwareVersion);
    }

    TEST(SessionMessagesTests, ExceptionResponseFailsInFromXml)
    {
        // An exception response makes each response reader throw a runtime error carrying the
        // server's text unchanged, checked for three unrelated message types.
        PackagedResult result(MakeExceptionResponse("Internal Server Error."));
        EXPECT_EQ("Internal Server Error.", RuntimeMessage([&] { CloseControllerResponse::FromXml(result.GetPayload()); }));
        EXPECT_EQ("Internal Server Error.", RuntimeMessage([&] { AuthenticationResponse::FromXml(result.GetPayload()); }));
        EXPECT_EQ("Internal Server Error.",
                  RuntimeMessage([&] { SetDynamicBandwidthResponse::FromXml(result.GetPayload()); }));
    }

    TEST(SessionMessagesTests, DesktopAuthenticationRequestCarriesItsAttributesInOrder)
    {
        // A Desktop client is written as clientType 2. With no connection ID that attribute is
        // left out, so the element closes right after clientApplicationID.
        const AuthenticationRequest request(MessageId, Version77, "bob", "pw", "7.7.0", ClientType::Desktop, ApplicationId,
                                            std::nullopt);
        EXPECT_EQ(AuthenticationRequestElement(" username=\"bob\" cleartextPassword=\"pw\" clientType=\"2\" "
                                               "clientApplicationID=\"aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee\""),
                  AuthenticationRequest::ToXml(request));
    }

    TEST(SessionMessagesTests, AuthenticationRequestRoundTripsEncodedTexts)
    {
        // The non-ASCII UTF-8 bytes and the space are percent-encoded on write and decoded back to
        // the same bytes on read.
        const std::string name = "J\xC3\xB6rg Smith";
        const AuthenticationRequest request(MessageId, Version77, name, "", "7.7.0", ClientType::Unattended, ApplicationId,
                                            ConnectionId);
        const std::string text = AuthenticationRequest::ToXml(request);
        // Unattended is written as clientType 0, and an empty password is still written, as an
        // empty attribute.
        EXPECT_NE(std::string::npos, text.find("username=\"J%C3%B6rg%20Smith\" cleartextPassword=\"\" clientType=\"0\""));
        // A set connection ID is written last, just before the element closes.
        EXPECT_NE(std::string::npos, text.find("connectionID=\"0a0b0c0d-0e0f-1011-1213-141516171819\"/>"));

        ReceivedRequest received(text);
        const auto read = AuthenticationRequest::FromXml(received.element);
        EXPECT_EQ(MessageId, read->messageID);
        EXPECT_EQ(Version77, read->softwareVersion);
        EXPECT_EQ(name, read->username);
        EXPECT_EQ("", read->cleartextPassword);
        EXPECT_EQ("7.7.0", read->softwareVersionText);
        EXPECT_EQ(ClientType::Unattended, read->clientType);
        EXPECT_EQ(ApplicationId, read->clientApplicationID);
        EXPECT_EQ(ConnectionId, read->connectionID);
    }

    TEST(SessionMessagesTests, AuthenticationRequestReaderDefaultsAndFailures)
    {
        // Only a username is given: a plus sign decodes to a space, absent texts read as empty,
        // absent IDs and version as empty optionals, and an absent clientType as 0.
        ReceivedRequest minimal(Document("request", "<authentication username=\"a+b\"/>"));
        const auto read = AuthenticationRequest::FromXml(minimal.element);
        EXPECT_EQ("a b", read->username);
        EXPECT_EQ("", read->cleartextPassword);
        EXPECT_EQ("", read->softwareVersionText);
        EXPECT_EQ(std::nullopt, read->softwareVersion);
        EXPECT_EQ(static_cast<ClientType>(0), read->clientType);
        EXPECT_EQ(std::nullopt, read->clientApplicationID);
        EXPECT_EQ(std::nullopt, read->connectionID);

        // A missing username and an empty one fail alike.
        ReceivedRequest noName(AuthenticationRequestElement(" cleartextPassword=\"pw\""));
        EXPECT_EQ("No username", RuntimeMessage([&] { AuthenticationRequest::FromXml(noName.element); }));
        ReceivedRequest emptyName(AuthenticationRequestElement(" username=\"\""));
        EXPECT_EQ("No username", RuntimeMessage([&] { AuthenticationRequest::FromXml(emptyName.element); }));
        // A trailing percent sign without two hex digits after it is refused, and the message
        // names the attribute.
        ReceivedRequest badPassword(AuthenticationRequestElement(" username=\"u\" cleartextPassword=\"s3cret%\""));
        EXPECT_EQ("Invalid URL encoding in attribute cleartextPassword",
                  RuntimeMessage([&] { AuthenticationRequest::FromXml(badPassword.element); }));
        // A clientType that is not a number falls back to 0 instead of failing.
        ReceivedRequest badType(AuthenticationRequestElement(" username=\"u\" clientType=\"desk\""));
        EXPECT_EQ(static_cast<ClientType>(0), AuthenticationRequest::FromXml(badType.element)->clientType);
        // A NUL byte produced by decoding is refused, and the message names the attribute.
        ReceivedRequest nulName(AuthenticationRequestElement(" username=\"anna%00admin\""));
        EXPECT_EQ("Text contains a NUL character: username",
                  RuntimeMessage([&] { AuthenticationRequest::FromXml(nulName.element); }));
        // A number that parses but lies outside the range the type accepts fails, unlike the
        // non-numeric text above.
        ReceivedRequest hugeType(AuthenticationRequestElement(" username=\"u\" clientType=\"-9223372036854775808\""));
        EXPECT_EQ("Invalid attribute value: clientType",
                  RuntimeMessage([&] { AuthenticationRequest::FromXml(hugeType.element); }));
    }

    TEST(SessionMessagesTests, AuthenticationRequestRefusesAnEmptyApplicationId)
    {
        const AuthenticationRequest request(MessageId, Version77, "bob", "pw", "7.7.0", ClientType::Desktop, Pal::Guid(),
                                            std::nullopt);
        // The empty application ID is accepted by the constructor and refused only when the
        // request is written.
        EXPECT_EQ("clientApplicationID cannot be empty", RuntimeMessage([&] { AuthenticationRequest::ToXml(request); }));
    }

    TEST(SessionMessagesTests, AuthenticationResponseWritesInOrderAndRoundTrips)
    {
        // The attributes come in a fixed order, with booleans written as 1 or 0 and enums as
        // integers. The child softwareVersion element carries the text 7.7.0 while the attribute
        // carries 7.7. The unset download limit is written as 0.
        const std::string text = AuthenticationResponse::ToXml(SampleResponse());
        EXPECT_EQ("<data version=\"1.0\">\n    <response>\n"
                  "        <authentication messageID=\"11111111-2222-3333-4444-555555555555\" protocolVersion=\"1\" "
                  "softwareVersion=\"7.7\" vantorelID=\"99999999-8888-7777-6666-555555555555\" "
                  "sessionID=\"12345678-9abc-def0-1234-56789abcdef0\" connectionID=\"0a0b0c0d-0e0f-1011-1213-141516171819\" "
                  "udpPort=\"5001\" isAdministrator=\"1\" isReadOnly=\"0\" operatingSystemType=\"1\" "
                  "downloadsRequireConfirmation=\"1\" preferredChannelType=\"0\">\n"
                  "            <mountPoints>\n"
                  "                <mountPoint displayName=\"Projects\"/>\n"
                  "                <mountPoint displayName=\"Caf%C3%A9%20Files\"/>\n"
                  "            </mountPoints>\n"
                  "            <softwareVersion version=\"7.7.0\"/>\n"
                  "            <upLoadDownloadLimits uploadMaximum=\"2000000\" downloadMaximum=\"0\"/>\n"
                  "        </authentication>\n    </response>\n</data>\n",
                  text);

        PackagedResult result(text);
        // Each field read back equals the one written, including the decoded mount point names.
        const auto read = AuthenticationResponse::FromXml(result.GetPayload());
        const AuthenticationResponse expected = SampleResponse();
        EXPECT_EQ(expected.messageID, read->messageID);
        EXPECT_EQ(expected.softwareVersion, read->softwareVersion);
        EXPECT_EQ(expected.vantorelID, read->vantorelID);
        EXPECT_EQ(expected.downloadsRequireConfirmation, read->downloadsRequireConfirmation);
        EXPECT_EQ(expected.operatingSystemType, read->operatingSystemType);
        EXPECT_EQ(expected.preferredChannelType, read->preferredChannelType);
        EXPECT_EQ(expected.serverSoftwareVersionText, read->serverSoftwareVersionText);
        EXPECT_EQ(expected.udpPort, read->udpPort);
        EXPECT_EQ(expected.upLoadDownloadLimits, read->upLoadDownloadLimits);
        EXPECT_EQ(expected.connectionID, read->connectionID);
        EXPECT_EQ(expected.isAdministrator, read->isAdministrator);
        EXPECT_EQ(expected.isReadOnly, read->isReadOnly);
        EXPECT_EQ(expected.mountPointNames, read->mountPointNames);
        EXPECT_EQ(expected.sessionID, read->sessionID);
    }

    TEST(SessionMessagesTests, AuthenticationResponseReaderDefaults)
    {
        // udpPort 0 reads as no port, and absent booleans read as false. An absent
        // preferredChannelType or connectionID reads as empty. The server version text comes from
        // the child element, 7.6.1, and limits of 0 both ways equal a default
        // UploadDownloadLimits.
        PackagedResult result(AuthenticationResponseDocument(AllAttributes + " udpPort=\"0\"", AllChildren));
        const auto read = AuthenticationResponse::FromXml(result.GetPayload());
        EXPECT_EQ(std::nullopt, read->udpPort);
        EXPECT_FALSE(read->isReadOnly);
        EXPECT_FALSE(read->downloadsRequireConfirmation);
        EXPECT_EQ(std::nullopt, read->preferredChannelType);
        EXPECT_EQ(std::nullopt, read->connectionID);
        EXPECT_EQ("7.6.1", read->serverSoftwareVersionText);
        EXPECT_TRUE(read->mountPointNames.empty());
        EXPECT_EQ(UploadDownloadLimits(), read->upLoadDownloadLimits);
    }

    TEST(SessionMessagesTests, AuthenticationResponseReaderFailures)
    {
        struct Case
        {
            std::string attributes;
            std::string children;
            std::string message;
        };
        // AllAttributes without isAdministrator.
        const std::string noAdministrator = " vantorelID=\"99999999-8888-7777-6666-555555555555\" "
                                            "sessionID=\"12345678-9abc-def0-1234-56789abcdef0\" operatingSystemType=\"0\"";
        // Each case leaves out a required attribute or child. The second case also lacks both IDs
        // yet fails on operatingSystemType, so that attribute is read before them. The last case
        // lacks only sessionID.
        const Case cases[] = {
            {noAdministrator, AllChildren, "Boolean attribute missing: isAdministrator"},
            {" isAdministrator=\"1\"", AllChildren, "Int32 attribute missing: operatingSystemType"},
            {AllAttributes, "<mountPoints/><softwareVersion version=\"7.7.0\"/>", "UploadDownloadLimits missing from response"},
            {AllAttributes, "<mountPoints/><upLoadDownloadLimits/>", "Null pointer: SoftwareVersionTag missing from response"},
            {AllAttributes, "<softwareVersion version=\"7.7.0\"/><upLoadDownloadLimits/>", "Null pointer: mountPoints"},
            {" isAdministrator=\"0\" operatingSystemType=\"2\" vantorelID=\"99999999-8888-7777-6666-555555555555\"",
             AllChildren, "Null pointer: Attribute present in XML."},
        };
        for (const Case& c : cases)
        {
            PackagedResult result(AuthenticationResponseDocument(c.attributes, c.children));
            // The attributes and children are streamed into the failure output so a failing case
            // can be identified.
            EXPECT_EQ(c.message, RuntimeMessage([&] { AuthenticationResponse::FromXml(result.GetPayload()); }))
                << c.attributes << c.children;
        }
    }

    TEST(SessionMessagesTests, AuthenticationResponseRefusesEmptyIdentifiers)
    {
        // The sample is rebuilt before each change so only one identifier is empty at a time. A
        // connectionID may be absent when read, but an empty one set here is refused on write.
        AuthenticationResponse response = SampleResponse();
        response.vantorelID = Pal::Guid();
        EXPECT_EQ("vantorelID cannot be empty", RuntimeMessage([&] { AuthenticationResponse::ToXml(response); }));
        response = SampleResponse();
        response.sessionID = Pal::Guid();
        EXPECT_EQ("sessionID cannot be empty", RuntimeMessage([&] { AuthenticationResponse::ToXml(response); }));
        response = SampleResponse();
        response.connectionID = Pal::Guid();
        EXPECT_EQ("connectionID cannot be empty", RuntimeMessage([&] { AuthenticationResponse::ToXml(response); }));
    }

    TEST(SessionMessagesTests, VerifySessionCarriesTheSessionAndTheCookie)
    {
        // The session ID written by the request reads back unchanged.
        ReceivedRequest received(VerifySessionRequest::ToXml(VerifySessionRequest(MessageId, Version77, SessionId)));
        EXPECT_EQ(SessionId, VerifySessionRequest::FromXml(received.element)->sessionID);

        // A missing sessionID fails with the generic null-pointer message, a malformed one with
        // the GUID parser's message.
        ReceivedRequest missing(Document("request", "<verifySession protocolVersion=\"1\"/>"));
        EXPECT_EQ("Null pointer: Attribute present in XML.", RuntimeMessage([&] { VerifySessionRequest::FromXml(missing.element); }));
        ReceivedRequest malformed(Document("request", "<verifySession sessionID=\"nope\"/>"));
        EXPECT_EQ("Not a valid GUID string.", RuntimeMessage([&] { VerifySessionRequest::FromXml(malformed.element); }));

        // The connection cookie is written verbatim right after softwareVersion and reads back
        // unchanged.
        const std::string response = VerifySessionResponse::ToXml(VerifySessionResponse(MessageId, Version77, "127.0.0.1:30303"));
        EXPECT_NE(std::string::npos, response.find("softwareVersion=\"7.7\" connectionCookie=\"127.0.0.1:30303\"/>"));
        PackagedResult result(response);
        EXPECT_EQ("127.0.0.1:30303", VerifySessionResponse::FromXml(result.GetPayload())->connectionCookie);
    }

    TEST(SessionMessagesTests, SetDynamicBandwidthWritesTheLimitOnlyWhenSet)
    {
        // 8000000000 is beyond what 32 bits hold, so the limit survives in a wider type in both
        // directions.
        const std::string withLimit =
            SetDynamicBandwidthRequest::ToXml(SetDynamicBandwidthRequest(MessageId, Version77, BandwidthBitsPerSecond(8000000000)));
        EXPECT_NE(std::string::npos, withLimit.find("softwareVersion=\"7.7\" bandwidthLimit=\"8000000000\"/>"));
        ReceivedRequest limited(withLimit);
        EXPECT_EQ(BandwidthBitsPerSecond(8000000000), SetDynamicBandwidthRequest::FromXml(limited.element)->bandwidthLimit);

        const std::string withoutLimit =
            SetDynamicBandwidthRequest::ToXml(SetDynamicBandwidthRequest(MessageId, Version77, std::nullopt));
        // With no limit the attribute is left out entirely, and reading it back gives an empty
        // optional rather than 0.
        EXPECT_EQ(std::string::npos, withoutLimit.find("bandwidthLimit"));
        ReceivedRequest unlimited(withoutLimit);
        EXPECT_EQ(std::nullopt, SetDynamicBandwidthRequest::FromXml(unlimited.element)->bandwidthLimit);
    }

    TEST(SessionMessagesTests, SetDynamicBandwidthRefusesLimitsThatAreNotPositiveNumbers)
    {
        // Zero and negative limits throw Pal::RuntimeException, while text that is not a number
        // throws std::invalid_argument, unlike clientType, which falls back to 0.
        for (const char* value : {"0", "-5"})
        {
            ReceivedRequest received(Document("request", std::string("<setDynamicBandwidth bandwidthLimit=\"") + value + "\"/>"));
            EXPECT_THROW(SetDynamicBandwidthRequest::FromXml(received.element), Pal::RuntimeException) << value;
        }
        ReceivedRequest notANumber(Document("request", "<setDynamicBandwidth bandwidthLimit=\"fast\"/>"));
        EXPECT_THROW(SetDynamicBandwidthRequest::FromXml(notANumber.element), std::invalid_argument);
    }
}
