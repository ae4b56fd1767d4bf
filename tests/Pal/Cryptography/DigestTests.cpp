/*
 * Checks the MD5, SHA1 and SHA2 classes through both their static one-shot functions and the IHash
 * object interface. A table of Algorithm entries binds each class's factory and static functions
 * into std::function fields, so every test loops over the three algorithms alike. Expected digests
 * come from the DigestVectors cases through a member pointer held per algorithm. The object tests
 * require Initialize before Update, any number of Updates, then Finalize, after which the object
 * must be initialized again.
 */
#include "Pal/Cryptography/MD5.h"
#include "Pal/Cryptography/SHA1.h"
#include "Pal/Cryptography/SHA2.h"

#include "DigestVectors.h"
#include "Pal/RuntimeException.h"
#include "Pal/Text/Text.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
    using Pal::Cryptography::IHash;
    using Bytes = std::vector<std::uint8_t>;

    // A type-erased view of one hash class, so that the same loop body runs over every algorithm.
    struct Algorithm
    {
        const char* name;
        std::size_t length;
        std::function<std::unique_ptr<IHash>()> create;
        std::function<Bytes(const std::string&)> computeHash;
        std::function<Bytes(const Bytes&)> computeHashOfBytes;
        std::function<std::string(const std::string&)> computeHashHex;
        // The expected lower-case digest of a reference case.
        const char* DigestVectors::DigestCase::*expected;
    };

    template <typename Hash>
    Algorithm Describe(const char* name, std::size_t length, const char* DigestVectors::DigestCase::*expected)
    {
        // Converts the class's static functions through their addresses, so each must be a static
        // member with these signatures; create makes a fresh object for the interface tests.
        return {name, length, [] { return std::make_unique<Hash>(); }, &Hash::ComputeHash, &Hash::ComputeHashOfBytes,
            &Hash::ComputeHashHex, expected};
    }

    // Each name must equal what IHash::Name returns, and the length is the digest size in bytes:
    // 16, 20 and 32.
    const Algorithm Algorithms[] = {
        Describe<Pal::Cryptography::MD5>("md5", 16, &DigestVectors::DigestCase::md5),
        Describe<Pal::Cryptography::SHA1>("sha1", 20, &DigestVectors::DigestCase::sha1),
        Describe<Pal::Cryptography::SHA2>("sha2", 32, &DigestVectors::DigestCase::sha256),
    };

    Bytes BytesOf(const std::string& hex)
    {
        Bytes bytes;
        // A malformed hex input in the vectors fails the current test without stopping it.
        EXPECT_TRUE(Pal::FromHex(hex, bytes));
        return bytes;
    }

    std::string LowerHex(const Bytes& digest)
    {
        // Lower-casing lets MD5's upper-case hex and the others' lower-case hex compare with the
        // lower-case vectors.
        return Pal::ToLower(Pal::ToHex(digest));
    }

    // Runs the action and returns the RuntimeException text, or "no failure" when nothing is
    // thrown; exceptions of other types pass through.
    template <typename Action>
    std::string FailureText(Action action)
    {
        try
        {
            action();
        }
        catch (const Pal::RuntimeException& error)
        {
            return error.what();
        }
        return "no failure";
    }
}

TEST(Digests, PublishedTestValues)
{
    // RFC 1321, RFC 3174 and FIPS 180-2 values for "abc" and for the empty input.
    EXPECT_EQ(Pal::Cryptography::MD5::ComputeHashHex("abc"), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(Pal::Cryptography::SHA1::ComputeHashHex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(Pal::Cryptography::SHA2::ComputeHashHex("abc"),
        "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Pal::Cryptography::MD5::ComputeHashHex(""), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(Pal::Cryptography::SHA1::ComputeHashHex(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(Pal::Cryptography::SHA2::ComputeHashHex(""),
        "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(Digests, AgreeWithPythonOnRandomInputs)
{
    for (const Algorithm& algorithm : Algorithms)
    {
        for (const auto& testCase : DigestVectors::DigestCases)
        {
            // Each case goes through the byte form and the string form, which must agree for the
            // same bytes.
            const Bytes input = BytesOf(testCase.inputHex);
            const std::string expected = testCase.*algorithm.expected;
            EXPECT_EQ(LowerHex(algorithm.computeHashOfBytes(input)), expected) << algorithm.name;
            EXPECT_EQ(LowerHex(algorithm.computeHash(std::string(input.begin(), input.end()))), expected);

            // The same bytes fed in uneven pieces through both forms of Update.
            const std::unique_ptr<IHash> hash = algorithm.create();
            hash->Initialize();
            std::size_t position = 0;
            // Piece sizes follow piece*3 % 71 + 1, giving 1, 4, 13, 40, 50, 9, 28, 14, 43 and so
            // on, so piece ends fall at varied offsets within the hash blocks.
            for (std::size_t piece = 1; position < input.size(); piece = piece * 3 % 71 + 1)
            {
                // The last piece is cut to what remains; even sizes go through the vector overload
                // and odd ones through the pointer overload.
                const std::size_t take = std::min(piece, input.size() - position);
                if (piece % 2 == 0)
                    hash->Update(Bytes(input.begin() + position, input.begin() + position + take));
                else
                    hash->Update(input.data() + position, static_cast<std::int32_t>(take));
                position += take;
            }
            EXPECT_EQ(LowerHex(hash->Finalize()), expected) << algorithm.name << " " << testCase.inputHex;
        }
    }
}

TEST(Digests, InterfaceBehaviour)
{
    for (const Algorithm& algorithm : Algorithms)
    {
        const std::unique_ptr<IHash> hash = algorithm.create();
        EXPECT_STREQ(hash->Name(), algorithm.name);

        hash->Initialize();
        hash->Update("ab", 2);
        const Bytes first = hash->Finalize();
        EXPECT_EQ(first.size(), algorithm.length);
        EXPECT_EQ(first, algorithm.computeHash("ab"));

        // A new Initialize starts afresh; nothing of the earlier digest remains.
        hash->Initialize();
        hash->Update(Bytes{'x'});
        EXPECT_EQ(hash->Finalize(), algorithm.computeHash("x"));

        // Initialize may also throw away a digest in progress.
        hash->Initialize();
        hash->Update("junk", 4);
        hash->Initialize();
        // A null pointer with length zero is an accepted empty update.
        hash->Update(nullptr, 0);
        EXPECT_EQ(hash->Finalize(), algorithm.computeHash(""));

        const std::string hex = algorithm.computeHashHex("abc");
        // The hex text has two characters per digest byte.
        EXPECT_EQ(hex.size(), algorithm.length * 2);
        EXPECT_EQ(Pal::ToLower(hex), LowerHex(algorithm.computeHash("abc")));
    }
    // MD5's text is upper case, the others' lower case.
    EXPECT_EQ(Pal::Cryptography::MD5::ComputeHashHex("a"), Pal::ToUpper(Pal::Cryptography::MD5::ComputeHashHex("a")));
    EXPECT_EQ(Pal::Cryptography::SHA2::ComputeHashHex("a"), Pal::ToLower(Pal::Cryptography::SHA2::ComputeHashHex("a")));
}

TEST(Digests, MisuseFailsInsteadOfReachingOpenSsl)
{
    for (const Algorithm& algorithm : Algorithms)
    {
        const std::unique_ptr<IHash> hash = algorithm.create();
        // Before any Initialize, both Update and Finalize throw the same message instead of
        // working.
        EXPECT_EQ(FailureText([&] { hash->Update("a", 1); }), "Digest update failed.");
        EXPECT_EQ(FailureText([&] { hash->Finalize(); }), "Digest update failed.");

        hash->Initialize();
        // A negative length, or a null pointer with a nonzero length, is refused even on an
        // initialized object.
        EXPECT_EQ(FailureText([&] { hash->Update("a", -1); }), "Digest update failed.");
        EXPECT_EQ(FailureText([&] { hash->Update(nullptr, 3); }), "Digest update failed.");
        hash->Update("a", 1);
        hash->Finalize();
        // Finalize ends the digest: the object needs Initialize again.
        EXPECT_EQ(FailureText([&] { hash->Update("a", 1); }), "Digest update failed.");
        EXPECT_EQ(FailureText([&] { hash->Finalize(); }), "Digest update failed.");
    }
}
