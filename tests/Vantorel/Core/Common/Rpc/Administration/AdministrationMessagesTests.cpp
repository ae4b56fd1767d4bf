/*
 * Round-trips each administration RPC message through ToXml and FromXml, checking the exact XML
 * layout where it matters and the error text when a required part is missing. Tests build messages
 * with a fixed message ID and software version 7.7 and serialize them. They then hand the text to
 * ReceivedRequest or ReceivedResponse, so the method element is found the way the server or client
 * would read it. Header-only messages are compared byte for byte, list-carrying messages by
 * equality of the read-back data, and malformed documents by the message RuntimeMessage captures
 * from the thrown error.
 */
#include "Vantorel/Core/Common/Rpc/AdministrationMessages.h"

#include "Vantorel/Core/Common/Rpc/ExceptionResponse.h"
#include "Vantorel/Core/Common/Rpc/RpcTestSupport.h"

#include "AdministrationTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantorel::Core::Common::Rpc
{
    namespace
    {
        using AdministrationTests::ReceivedRequest;
        using AdministrationTests::ReceivedResponse;
        using AdministrationTests::RequestDocument;
        using AdministrationTests::ResponseDocument;
        using Testing::RuntimeMessage;
        using Types::IO::MountPointInformation;
        using User::UserAccountData;

        // Fixed values let the expected XML be written out literally; Version77 appears in the
        // text as softwareVersion="7.7".
        const Pal::Guid MessageId("11111111-2222-3333-4444-555555555555");
        constexpr Types::SoftwareVersion Version77(7, 7);

        std::vector<UserAccountData> SampleAccounts()
        {
            // One ordinary account whose home directory holds a space and one administrator with
            // an empty home directory, so both flag values and an empty path are covered.
            return {UserAccountData::Create("Alice", "pw", false, L"Alice Home"),
                    UserAccountData::Create("admin", "pw", true, L"")};
        }

        // Checks what every message of a header-only class carries.
        template <typename Message>
        void ExpectHeaderOnlyRoundTrip(const char* kind)
        {
            // The expected text fixes four-space indentation per level, the attribute order and
            // protocolVersion 1, so any change to the writer's layout fails here.
            const std::string text = Message::ToXml(Message(MessageId, Version77));
            const std::string id = MessageId.ToString();
            EXPECT_EQ("<data version=\"1.0\">\n    <" + std::string(kind) + ">\n        <" + Message::MethodName +
                          " messageID=\"" + id + "\" protocolVersion=\"1\" softwareVersion=\"7.7\"/>\n    </" + kind +
                          ">\n</data>\n",
                      text);
            tinyxml2::XMLDocument document;
            // The boolean tells ParsePayloadElement whether to look under request or response; the
            // element it returns points into document, which must stay alive while it is read.
            const OwnedMessage<Message> read = Message::FromXml(ParsePayloadElement(text, std::string(kind) == "request", &document));
            EXPECT_EQ(MessageId, read->messageID);
            EXPECT_EQ(Version77, read->softwareVersion);
            EXPECT_EQ(1, read->protocolVersion);
        }
    }

    TEST(AdministrationMessagesTests, HeaderOnlyMessagesAreByteExact)
    {
        // Three requests and one response that carry nothing beyond the header.
        ExpectHeaderOnlyRoundTrip<GetUserAccountDataRequest>("request");
        ExpectHeaderOnlyRoundTrip<GetMountPointInformationRequest>("request");
        ExpectHeaderOnlyRoundTrip<GetAdvancedInformationRequest>("request");
        ExpectHeaderOnlyRoundTrip<SetAdvancedInformationResponse>("response");
    }

    TEST(AdministrationMessagesTests, AccountListsTravelInTheMessageForm)
    {
        // One sample: a new account's expiry is counted from the moment it is made.
        const std::vector<UserAccountData> accounts = SampleAccounts();
        const std::string text = GetUserAccountDataResponse::ToXml(GetUserAccountDataResponse(MessageId, Version77, accounts));
        // The name was given as "Alice" yet the expected text has userName="alice", and the list
        // sits in a userAccountDatas element at the fourth indentation level.
        EXPECT_NE(std::string::npos, text.find("<userAccountDatas>\n                <userAccountData version=\"1.1\" userName=\"alice\""));
        // A home directory of "Alice Home" is expected as "/Alice%20Home": a leading slash is
        // added and the space is percent-encoded.
        EXPECT_NE(std::string::npos, text.find("homeDirectory=\"/Alice%20Home\""));
        // No attribute named homeDirectoryRaw may be written.
        EXPECT_EQ(std::string::npos, text.find("homeDirectoryRaw"));

        const ReceivedResponse received(text);
        // The list read back must compare equal to the list written.
        EXPECT_EQ(accounts, GetUserAccountDataResponse::FromXml(received.element)->userAccountDatas);
    }

    TEST(AdministrationMessagesTests, SetUserAccountDataWritesReplaceAllOnlyWhenSet)
    {
        const std::vector<UserAccountData> accounts = SampleAccounts();
        // With no replaceAll value the attribute is left out altogether, and reading it back gives
        // nullopt rather than false.
        const std::string without = SetUserAccountDataRequest::ToXml(SetUserAccountDataRequest(MessageId, Version77, accounts, std::nullopt));
        EXPECT_EQ(std::string::npos, without.find("replaceAll"));
        const ReceivedRequest plain(without);
        const auto read = SetUserAccountDataRequest::FromXml(plain.element);
        EXPECT_EQ(std::nullopt, read->replaceAll);
        EXPECT_EQ(accounts, read->userAccountDatas);

        // Both explicit values are written as "0" or "1" and read back unchanged; an empty account
        // list still reads back as empty.
        for (const bool replaceAll : {false, true})
        {
            const ReceivedRequest request(SetUserAccountDataRequest::ToXml(SetUserAccountDataRequest(MessageId, Version77, {}, replaceAll)));
            EXPECT_STREQ(replaceAll ? "1" : "0", request.element->Attribute("replaceAll"));
            EXPECT_EQ(replaceAll, SetUserAccountDataRequest::FromXml(request.element)->replaceAll);
            EXPECT_TRUE(SetUserAccountDataRequest::FromXml(request.element)->userAccountDatas.empty());
        }

        // A replaceAll value that is neither "0" nor "1" reads as nullopt instead of throwing.
        const ReceivedRequest unreadable(RequestDocument("<setUserAccountData replaceAll=\"maybe\"><userAccountDatas/></setUserAccountData>"));
        EXPECT_EQ(std::nullopt, SetUserAccountDataRequest::FromXml(unreadable.element)->replaceAll);
    }

    TEST(AdministrationMessagesTests, SetResponsesCarryTheDataVersionAndTheShareNames)
    {
        // One share name is the root path and one holds a non-ASCII character, to check how
        // mountPoints are written and read.
        const std::vector<std::wstring> names = {L"/", L"Caf\u00e9 Files"};
        // A negative dataVersion of -1 must survive as the attribute text "-1".
        const ReceivedResponse users(SetUserAccountDataResponse::ToXml(SetUserAccountDataResponse(MessageId, Version77, -1, names)));
        EXPECT_STREQ("-1", users.element->Attribute("dataVersion"));
        const auto readUsers = SetUserAccountDataResponse::FromXml(users.element);
        EXPECT_EQ(-1, readUsers->dataVersion);
        EXPECT_EQ(names, readUsers->mountPoints);

        const ReceivedResponse shares(
            SetMountPointInformationResponse::ToXml(SetMountPointInformationResponse(MessageId, Version77, 12, {})));
        const auto readShares = SetMountPointInformationResponse::FromXml(shares.element);
        EXPECT_EQ(12, readShares->dataVersion);
        EXPECT_TRUE(readShares->mountPoints.empty());

        // Attributes and children of the method element, and the failure they cause.
        const std::vector<std::pair<std::string, std::string>> failures = {
            {"><mountPoints/>", "Int32 attribute missing: dataVersion"},
            {" dataVersion=\"new\"><mountPoints/>", "Int32 attribute missing: dataVersion"},
            {" dataVersion=\"3\">", "Null pointer: mountPoints"},
        };
        // Each case feeds the same malformed content to both response types, which must fail with
        // the same text. A missing dataVersion and a non-numeric one both report the attribute as
        // missing, and a missing mountPoints child is reported as a null pointer.
        for (const auto& [content, message] : failures)
        {
            const ReceivedResponse users(ResponseDocument("<setUserAccountData" + content + "</setUserAccountData>"));
            EXPECT_EQ(message, RuntimeMessage([&users] { SetUserAccountDataResponse::FromXml(users.element); })) << content;
            const ReceivedResponse shares(ResponseDocument("<setMountPointInformation" + content + "</setMountPointInformation>"));
            EXPECT_EQ(message, RuntimeMessage([&shares] { SetMountPointInformationResponse::FromXml(shares.element); })) << content;
        }
    }

    TEST(AdministrationMessagesTests, ShareListsTravelBothWays)
    {
        // One name with a space and one with non-ASCII characters, paired with opposite flag
        // values.
        const std::vector<MountPointInformation> shares = {MountPointInformation(L"My Share", L"/srv/my share", true),
                                                           MountPointInformation(L"\u6587\u4ef6", L"/srv/x", false)};
        const ReceivedRequest request(SetMountPointInformationRequest::ToXml(SetMountPointInformationRequest(MessageId, Version77, shares)));
        EXPECT_EQ(shares, SetMountPointInformationRequest::FromXml(request.element)->mountPointInformations);

        const ReceivedResponse response(GetMountPointInformationResponse::ToXml(GetMountPointInformationResponse(MessageId, Version77, shares)));
        EXPECT_EQ(shares, GetMountPointInformationResponse::FromXml(response.element)->mountPointInformations);

        // An empty list still writes a self-closing mountPointInformations element, which reads
        // back as an empty list.
        const std::string empty = GetMountPointInformationResponse::ToXml(GetMountPointInformationResponse(MessageId, Version77, {}));
        EXPECT_NE(std::string::npos, empty.find("<mountPointInformations/>"));
        EXPECT_TRUE(GetMountPointInformationResponse::FromXml(ReceivedResponse(empty).element)->mountPointInformations.empty());

        // Without that element at all, reading fails rather than giving an empty list.
        const ReceivedResponse missing(ResponseDocument("<getMountPointInformation/>"));
        EXPECT_EQ("Null pointer: mountPointInformations",
                  RuntimeMessage([&missing] { GetMountPointInformationResponse::FromXml(missing.element); }));
    }

    TEST(AdministrationMessagesTests, AdvancedInformationTravelsBothWays)
    {
        const std::string noPreference =
            SetAdvancedInformationRequest::ToXml(SetAdvancedInformationRequest(MessageId, Version77, std::nullopt));
        // With no preferred channel the request still writes an empty connectionConfiguration
        // element directly under setAdvancedInformation, and that reads back as nullopt.
        EXPECT_NE(std::string::npos,
                  noPreference.find("softwareVersion=\"7.7\">\n            <connectionConfiguration/>\n        </setAdvancedInformation>"));
        EXPECT_EQ(std::nullopt, SetAdvancedInformationRequest::FromXml(ReceivedRequest(noPreference).element)->preferredChannelType);

        const ReceivedRequest udt(SetAdvancedInformationRequest::ToXml(SetAdvancedInformationRequest(MessageId, Version77, Channel::ChannelType::Udt)));
        EXPECT_EQ(Channel::ChannelType::Udt, SetAdvancedInformationRequest::FromXml(udt.element)->preferredChannelType);
        // The configuration must stand directly under the method element.
        const ReceivedRequest wrapped(RequestDocument(
            "<setAdvancedInformation><advancedInformation><connectionConfiguration/></advancedInformation></setAdvancedInformation>"));
        EXPECT_EQ("Null pointer: connectionConfiguration", RuntimeMessage([&wrapped] { SetAdvancedInformationRequest::FromXml(wrapped.element); }));

        const ReceivedResponse response(GetAdvancedInformationResponse::ToXml(GetAdvancedInformationResponse(
            MessageId, Version77, Types::Network::AdvancedInformation::Create({Channel::ChannelType::Tcp}))));
        EXPECT_EQ(Channel::ChannelType::Tcp,
                  GetAdvancedInformationResponse::FromXml(response.element)->advancedInformation->connectionConfiguration.preferredChannelType);

        // Unlike the request reader, the response reader finds advancedInformation even when it is
        // nested under an extra element, and the attribute value 1 is expected to read as Udt.
        const ReceivedResponse nested(ResponseDocument("<getAdvancedInformation><extra><advancedInformation>"
                                                       "<connectionConfiguration preferredChannelType=\"1\"/>"
                                                       "</advancedInformation></extra></getAdvancedInformation>"));
        EXPECT_EQ(Channel::ChannelType::Udt,
                  GetAdvancedInformationResponse::FromXml(nested.element)->advancedInformation->connectionConfiguration.preferredChannelType);

        // Writing a response with a null advancedInformation throws instead of producing XML.
        EXPECT_EQ("Null pointer: advancedInformation",
                  RuntimeMessage([] { GetAdvancedInformationResponse::ToXml(GetAdvancedInformationResponse(MessageId, Version77, nullptr)); }));
    }

    TEST(AdministrationMessagesTests, AnExceptionAnswerThrowsThePeersMessage)
    {
        // A response carrying an exception instead of a method element makes FromXml of both the
        // get and set account responses throw with the peer's message text.
        const ReceivedResponse received(MakeExceptionResponse("Internal Server Error."));
        EXPECT_EQ("Internal Server Error.", RuntimeMessage([&received] { GetUserAccountDataResponse::FromXml(received.element); }));
        EXPECT_EQ("Internal Server Error.", RuntimeMessage([&received] { SetUserAccountDataResponse::FromXml(received.element); }));
    }
}
