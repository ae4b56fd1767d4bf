/*
 * Tests how an application identity is stored and read. The identity is a GUID, written as
 * lowercase text to "<name>.applicationID" in a working folder. TryGetApplicationID reads it back,
 * and GetOrCreateApplicationID creates it when the file is absent or unreadable. The tests show a
 * process-wide cache keyed by application name alone: once a name has an identity, later calls
 * return it whatever the folder or file holds, so each test takes a fresh name from UniqueName.
 * Bad arguments throw Pal::RuntimeException with fixed messages, a failed write throws and caches
 * nothing, and racing first calls agree on one identity.
 */
#include "Vantorel/Core/Types/ApplicationIdentity.h"

#include "Pal/RuntimeException.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <thread>
#include <vector>

namespace Identity = Vantorel::Core::Types::ApplicationIdentity;
using TestSupport::TemporaryFolder;

namespace
{
    // The cache lives as long as the process, so every test uses names of its own.
    std::string UniqueName(const char* prefix)
    {
        // Appending a new GUID's text to the prefix gives a name that no earlier test in this
        // process can have cached, for example "create-" followed by 36 characters.
        return prefix + Pal::Guid::NewGuid().ToString();
    }

    // Returns an empty string when the file cannot be opened, because the iterator pair is then
    // empty.
    std::string ReadFile(const std::filesystem::path& path)
    {
        // Binary mode keeps "\r\n" untranslated, so comparisons see the exact bytes, including
        // whether any newline was written.
        std::ifstream stream(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    }

    // The sort makes the comparison with an expected list independent of directory iteration
    // order.
    std::vector<std::string> FileNames(const std::filesystem::path& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Accepts only the 8-4-4-4-12 layout: 36 characters, dashes at indexes 8, 13, 18 and 23, and a
    // digit or a lowercase a-f everywhere else, so an uppercase hex letter fails.
    bool IsLowerCaseGuidText(const std::string& text)
    {
        if (text.size() != 36)
            return false;
        for (std::size_t index = 0; index < text.size(); ++index)
        {
            const bool dash = index == 8 || index == 13 || index == 18 || index == 23;
            const char c = text[index];
            // The cast to unsigned char keeps std::isdigit defined for chars that have the high
            // bit set.
            if (dash ? c != '-' : !(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f')))
                return false;
        }
        return true;
    }

    TEST(ApplicationIdentity, FilePathIsTheNameWithItsExtension)
    {
        EXPECT_EQ(L"/data/folder/tolvanrix.applicationID",
                  Identity::GetApplicationIDFilePath(L"/data/folder", "tolvanrix"));
        // The folder has a trailing slash, and the expected path shows no doubled separator.
        EXPECT_EQ(L"/data/folder/morvadel.applicationID",
                  Identity::GetApplicationIDFilePath(L"/data/folder/", "morvadel"));
    }

    TEST(ApplicationIdentity, CreatesTheFileOnceAndKeepsTheIdentity)
    {
        TemporaryFolder folder;
        const std::string name = UniqueName("create-");
        const std::filesystem::path file = folder.Path() / (name + ".applicationID");

        // The folder starts empty, so this call has to generate an identity and write it.
        const Pal::Guid identity = Identity::GetOrCreateApplicationID(folder.WidePath(), name);
        EXPECT_FALSE(identity.IsEmpty());
        const std::string text = ReadFile(file);
        EXPECT_TRUE(IsLowerCaseGuidText(text)) << text;
        EXPECT_EQ(identity.ToString(), text);
        EXPECT_EQ(std::vector<std::string>{name + ".applicationID"}, FileNames(folder.Path()))
            << "no temporary file is left behind";

        // Later calls answer from the cache, even with the file gone, and write nothing.
        std::filesystem::remove(file);
        EXPECT_EQ(identity, Identity::GetOrCreateApplicationID(folder.WidePath(), name));
        EXPECT_FALSE(std::filesystem::exists(file));
    }

    TEST(ApplicationIdentity, LoadsAStoredIdentity)
    {
        TemporaryFolder folder;
        const std::string name = UniqueName("stored-");
        const std::string stored = "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0";
        folder.WriteFile(name + ".applicationID", stored);

        Pal::Guid loaded;
        EXPECT_TRUE(Identity::TryGetApplicationID(folder.WidePath(), name, &loaded));
        EXPECT_EQ(stored, loaded.ToString());
        // GetOrCreateApplicationID must return the loaded value instead of generating one, and the
        // next check shows the stored bytes are left as they were.
        EXPECT_EQ(loaded, Identity::GetOrCreateApplicationID(folder.WidePath(), name));
        EXPECT_EQ(stored, ReadFile(folder.Path() / (name + ".applicationID")));
    }

    TEST(ApplicationIdentity, UnreadableFilesAreReplaced)
    {
        const std::string guidText = "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0";
        // Only the exact 36 characters count as valid. A trailing "\n" or "\r\n", a leading space,
        // an empty file and arbitrary text are all refused.
        for (const std::string& content : {guidText + "\n", guidText + "\r\n", " " + guidText, std::string(), std::string("junk")})
        {
            TemporaryFolder folder;
            const std::string name = UniqueName("unreadable-");
            const std::filesystem::path file = folder.WriteFile(name + ".applicationID", content);

            // Seeding the output with a non-empty GUID is what gives the IsEmpty check its
            // meaning.
            Pal::Guid loaded = Pal::Guid::NewGuid();
            EXPECT_FALSE(Identity::TryGetApplicationID(folder.WidePath(), name, &loaded));
            EXPECT_TRUE(loaded.IsEmpty()) << "the output is cleared";

            const Pal::Guid identity = Identity::GetOrCreateApplicationID(folder.WidePath(), name);
            // The replacement is a new identity, not the GUID inside the padded text, and it
            // overwrites the file's content.
            EXPECT_NE(guidText, identity.ToString());
            EXPECT_EQ(identity.ToString(), ReadFile(file));
        }
    }

    TEST(ApplicationIdentity, MissingFileIsNotAnIdentity)
    {
        TemporaryFolder folder;
        Pal::Guid loaded = Pal::Guid::NewGuid();
        EXPECT_FALSE(Identity::TryGetApplicationID(folder.WidePath(), UniqueName("missing-"), &loaded));
        EXPECT_TRUE(loaded.IsEmpty());
        EXPECT_TRUE(std::filesystem::is_empty(folder.Path())) << "a lookup writes nothing";
    }

    TEST(ApplicationIdentity, TheCacheIsKeyedByNameAlone)
    {
        TemporaryFolder first;
        TemporaryFolder second;
        const std::string name = UniqueName("cached-");
        // The two folders hold different identities under one name.
        first.WriteFile(name + ".applicationID", "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
        second.WriteFile(name + ".applicationID", "11111111-2222-3333-4444-555555555555");

        Pal::Guid fromFirst;
        ASSERT_TRUE(Identity::TryGetApplicationID(first.WidePath(), name, &fromFirst));
        Pal::Guid fromSecond;
        ASSERT_TRUE(Identity::TryGetApplicationID(second.WidePath(), name, &fromSecond));
        // Both lookups give the first folder's GUID, because the cache answers before the second
        // file is read.
        EXPECT_EQ(fromFirst, fromSecond);
        EXPECT_EQ(fromFirst, Identity::GetOrCreateApplicationID(second.WidePath(), name));
    }

    TEST(ApplicationIdentity, ArgumentsAreCheckedInOrder)
    {
        Pal::Guid output;
        // Each case keeps the arguments checked earlier valid and makes the next one invalid. The
        // first case has all three invalid and expects the workingDirectory message, which shows
        // the directory is checked first. The expected text must equal what() in full.
        const std::pair<std::function<void()>, const char*> cases[] = {
            {[&] { Identity::TryGetApplicationID(L"", "", nullptr); }, "Object is not expected to be empty: workingDirectory"},
            {[&] { Identity::TryGetApplicationID(L"/x", "", nullptr); }, "Object is not expected to be empty: applicationName"},
            {[&] { Identity::TryGetApplicationID(L"/x", "a", nullptr); }, "Null pointer: result"},
            {[&] { Identity::GetOrCreateApplicationID(L"", "a"); }, "Object is not expected to be empty: workingDirectory"},
            {[&] { Identity::GetOrCreateApplicationID(L"/x", ""); }, "Object is not expected to be empty: applicationName"},
        };
        for (const auto& c : cases)
        {
            try
            {
                // Any exception other than Pal::RuntimeException escapes the catch below and fails
                // the test.
                c.first();
                ADD_FAILURE() << "accepted: " << c.second;
            }
            catch (const Pal::RuntimeException& error)
            {
                EXPECT_STREQ(c.second, error.what());
            }
        }
    }

    TEST(ApplicationIdentity, AFailedWriteIsReportedAndNotCached)
    {
        TemporaryFolder root;
        // The subfolder does not exist yet, so writing the identity file fails.
        const std::filesystem::path folder = root.Path() / "not-yet";
        const std::string name = UniqueName("unwritable-");
        EXPECT_ANY_THROW(Identity::GetOrCreateApplicationID(folder.wstring(), name));

        // Once the folder exists, the same name must produce an identity and write it, which shows
        // the failed call left nothing in the cache.
        std::filesystem::create_directory(folder);
        const Pal::Guid identity = Identity::GetOrCreateApplicationID(folder.wstring(), name);
        EXPECT_EQ(identity.ToString(), ReadFile(folder / (name + ".applicationID")));
    }

    TEST(ApplicationIdentity, RacingThreadsGetOneIdentity)
    {
        TemporaryFolder folder;
        const std::string name = UniqueName("race-");
        // Sixteen threads race on one name that has no file and no cached identity.
        std::vector<Pal::Guid> results(16);
        std::vector<std::thread> threads;
        for (std::size_t index = 0; index < results.size(); ++index)
            threads.emplace_back([&, index] { results[index] = Identity::GetOrCreateApplicationID(folder.WidePath(), name); });
        for (std::thread& thread : threads)
            thread.join();

        const std::set<std::string> distinct = [&] {
            std::set<std::string> texts;
            for (const Pal::Guid& result : results)
                texts.insert(result.ToString());
            return texts;
        }();
        // One distinct text means every thread received the same identity, and the next check
        // shows that identity is the one in the file.
        ASSERT_EQ(1u, distinct.size());
        EXPECT_EQ(*distinct.begin(), ReadFile(folder.Path() / (name + ".applicationID")));
    }
}
