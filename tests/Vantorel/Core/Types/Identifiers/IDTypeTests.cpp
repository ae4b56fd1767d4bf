/*
 * Tests the typed identifiers built on Pal::Guid. An identifier is made from a GUID only
 * explicitly, and one kind does not convert into another. Each prints, compares and orders as its
 * GUID, works as a key in ordered and hashed containers, and is empty when default-constructed.
 */
#include "Vantorel/Core/Types/Identifiers/IDType.h"

#include "Pal/ArgumentChecks.h"
#include "Pal/RuntimeException.h"

#include <gtest/gtest.h>

#include <map>
#include <type_traits>
#include <unordered_set>

using namespace Vantorel::Core::Types::Identifiers;

namespace
{
    static_assert(!std::is_convertible_v<SessionID, TransferID>, "kinds of identifier do not mix");
    static_assert(!std::is_convertible_v<Pal::Guid, SessionID>, "a GUID becomes an identifier only explicitly");

    // A fixed textual GUID; ToString must give back exactly this text.
    const char* const Text = "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0";

    TEST(IDType, HoldsItsGuid)
    {
        const Pal::Guid guid(Text);
        const TransferID id(guid);
        EXPECT_EQ(guid, id.GetGuid());
        EXPECT_EQ(Text, id.ToString());
        EXPECT_FALSE(id.IsEmpty());
        EXPECT_TRUE(SessionID().IsEmpty());
        // A default-constructed identifier prints as zeros.
        EXPECT_EQ("00000000-0000-0000-0000-000000000000", ConnectionID().ToString());
    }

    TEST(IDType, ComparesAndKeysLikeItsGuid)
    {
        const Pal::Guid a = Pal::Guid::NewGuid();
        const Pal::Guid b = Pal::Guid::NewGuid();
        EXPECT_EQ(SessionID(a), SessionID(a));
        EXPECT_NE(SessionID(a), SessionID(b));
        // Ordering follows the GUID: whichever of two random GUIDs is smaller gives the smaller
        // identifier.
        EXPECT_EQ(a < b, ServerApplicationID(a) < ServerApplicationID(b));

        std::map<SessionID, int> ordered{{SessionID(a), 1}, {SessionID(b), 2}};
        // a is inserted twice and the set keeps two elements, so hashing and equality agree with
        // the GUID.
        std::unordered_set<SessionID> hashed{SessionID(a), SessionID(b), SessionID(a)};
        EXPECT_EQ(2, ordered.at(SessionID(b)));
        EXPECT_EQ(2u, hashed.size());
    }

    TEST(IDType, EmptyIdentifiersFailTheValueCheck)
    {
        try
        {
            // An empty identifier throws, with a message that ends in the given argument name.
            Pal::CheckNotEmptyValue(SessionID(), "sessionID");
            ADD_FAILURE() << "accepted";
        }
        catch (const Pal::RuntimeException& error)
        {
            EXPECT_STREQ("Value is not expected to be empty: sessionID", error.what());
        }
        EXPECT_NO_THROW(Pal::CheckNotEmptyValue(SessionID(Pal::Guid::NewGuid()), "sessionID"));
    }
}
