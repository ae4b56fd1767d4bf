/*
 * Tests PhysicalView, which is built from a function returning shell places (a folder path and a
 * display name) and which resolves those names to folders, lists them, reports their capacity and
 * presents them as mount points. The fixture writes a small tree into a temporary folder and
 * builds a view over four places, including one with an empty path and a second place reusing an
 * earlier name. The tests pin down exact name lookup, what a listing keeps and in which order, the
 * disk values each entry carries, the refusal of paths that could leave a place, capacity lookups
 * and the mount point form of each place.
 */
#include "Vantorel/Core/Server/PhysicalView.h"

#include "ServerTestSupport.h"

#include "Pal/IO/FileSystem.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace Vantorel::Core::Server::Testing
{
    namespace
    {
        using Types::IO::FileFolderTypes;
        using Types::IO::RelativeFileInformation;

        // Keeps only the relative paths, in the order the listing returned them, so a comparison
        // checks both the names and their order.
        std::vector<std::wstring> Paths(const std::vector<RelativeFileInformation>& entries)
        {
            std::vector<std::wstring> paths;
            for (const auto& entry : entries)
                paths.push_back(entry.GetRelativePath());
            return paths;
        }

        class PhysicalViewTests : public ::testing::Test
        {
        protected:
            // The tree gives each listing a file, a subfolder and a dot-named file, while
            // "other/secret.txt" sits in a sibling folder that a listing of "Data" must never
            // reach.
            PhysicalViewTests()
            {
                folder_.WriteFile("data/a.txt", "hello");
                folder_.WriteFile("data/sub/b.bin", "0123456789");
                folder_.WriteFile("data/.hidden", "x");
                folder_.WriteFile("other/secret.txt", "s");
            }

            // The place named "Data" points here; later paths are built from it with forward
            // slashes.
            std::wstring Data() const { return folder_.WidePath() + L"/data"; }

            // The place list is captured by value, so the returned view keeps its own copy and
            // gets the same four places on every call.
            PhysicalView View() const
            {
                const std::vector<Pal::IO::ShellPlace> places = {
                    {L"", L"Empty"},
                    {Data(), L"Data"},
                    {folder_.WidePath() + L"/other", L"Other"},
                    {Data() + L"/sub", L"Data"}, // a later place of the same name is never found
                };
                return PhysicalView([places]() { return places; });
            }

            TestSupport::TemporaryFolder folder_;
        };

        TEST_F(PhysicalViewTests, PlacesAreFoundByTheirExactDisplayName)
        {
            const PhysicalView view = View();
            EXPECT_EQ(view.GetShareFullPath(L"Data"), Data());
            // Lookup is case-sensitive and needs the whole name, so "data", "DATA" and the prefix
            // "Dat" all fail, and "Empty" fails even though it is listed, because its path is
            // empty.
            for (const wchar_t* name : {L"data", L"DATA", L"Dat", L"", L"Empty", L"Missing"})
                EXPECT_EQ(FailureText([&]() { view.GetShareFullPath(name); }), "Could not determine full path of share")
                    << std::filesystem::path(name).string();
        }

        TEST_F(PhysicalViewTests, TheFileFolderTypesSelectWhatAListingKeeps)
        {
            const PhysicalView view = View();
            struct Case
            {
                std::int32_t types;
                bool includeParent;
                std::vector<std::wstring> expected;
            };
            // The types value is cast from a plain integer: 1 keeps files, 2 keeps folders, 3
            // keeps both and 0 keeps nothing. Folders come before files, ".hidden" never appears,
            // and ".." is added first only when folders are kept, so {1, true} still gives just
            // "a.txt".
            const Case cases[] = {
                {0, false, {}},
                {1, false, {L"a.txt"}},
                {2, false, {L"sub"}},
                {3, false, {L"sub", L"a.txt"}},
                {3, true, {L"..", L"sub", L"a.txt"}},
                {1, true, {L"a.txt"}},
            };
            for (const Case& c : cases)
            {
                // Both an empty path and "/" name the place's own folder, so each case must give
                // the same result for both.
                for (const wchar_t* root : {L"", L"/"})
                {
                    EXPECT_EQ(Paths(view.ListPhysicalDirectory(L"Data", root, c.includeParent,
                                                               static_cast<FileFolderTypes>(c.types))),
                              c.expected)
                        << c.types << " " << c.includeParent;
                }
            }
        }

        TEST_F(PhysicalViewTests, EntriesCarryTheirPathBelowTheFolderAndTheirDiskValues)
        {
            // 0640 is octal; setting it and a fixed write time first lets the entry's permission
            // and time fields be compared with known values.
            ASSERT_TRUE(Pal::IO::SetPermissions(Data() + L"/sub/b.bin", 0640));
            ASSERT_TRUE(Pal::IO::SetLastWriteTime(Data() + L"/sub/b.bin", 1500000000));
            const auto entries = View().ListPhysicalDirectory(L"Data", L"sub", false, FileFolderTypes::FilesAndDirectories);
            ASSERT_EQ(entries.size(), 1u);
            EXPECT_EQ(entries[0].GetRelativePath(), L"b.bin");
            // The file holds "0123456789", so its size is 10 bytes.
            EXPECT_EQ(entries[0].GetSize(), 10);
            EXPECT_EQ(entries[0].GetPermissions(), 0640u);
            EXPECT_EQ(entries[0].GetLastModifiedSeconds(), 1500000000);
            EXPECT_FALSE(entries[0].IsDirectory());

            const auto root = View().ListPhysicalDirectory(L"Data", L"", false, FileFolderTypes::Directories);
            ASSERT_EQ(root.size(), 1u);
            EXPECT_TRUE(root[0].IsDirectory());
            // A folder entry reports a size of 0.
            EXPECT_EQ(root[0].GetSize(), 0);

            // A backslash separates too; the names come back relative to the folder listed.
            folder_.WriteFile("data/sub/deep/c.txt", "c");
            EXPECT_EQ(Paths(View().ListPhysicalDirectory(L"Data", L"sub\\deep", true, FileFolderTypes::FilesAndDirectories)),
                      (std::vector<std::wstring>{L"..", L"c.txt"}));
        }

        TEST_F(PhysicalViewTests, APathThatCouldLeaveThePlaceIsRefusedBeforeAnythingIsListed)
        {
            const PhysicalView view = View();
            // Each path is refused with some failure: parent steps, absolute or drive paths, a
            // doubled separator and a leading "./". "no failure" is what FailureText gives when
            // nothing throws.
            for (const wchar_t* path : {L"..", L"../other", L"sub/../../other", L"/etc", L"\\etc", L"C:/x", L"sub//b",
                                        L"./sub"})
            {
                EXPECT_NE(FailureText([&]() { view.ListPhysicalDirectory(L"Data", path, false, FileFolderTypes::Files); }),
                          "no failure")
                    << std::filesystem::path(path).string();
            }
        }

        TEST_F(PhysicalViewTests, CapacityIsThatOfThePlacesVolume)
        {
            const PhysicalView view = View();
            const auto capacity = view.GetPhysicalCapacity(L"Data");
            const auto expected = Pal::IO::GetDiskSpace(Data());
            ASSERT_TRUE(expected);
            // Only the total is compared, since free space can change between the two calls.
            EXPECT_EQ(capacity.GetBytesTotal(), expected->GetBytesTotal());
            EXPECT_EQ(FailureText([&]() { view.GetPhysicalCapacity(L"Missing"); }),
                      "Could not determine full path of share");

            // This place's folder does not exist, so its name resolves but finding its volume
            // fails, which gives a different text from an unknown name.
            const PhysicalView gone([&]() { return std::vector<Pal::IO::ShellPlace>{{Data() + L"/none/x", L"Gone"}}; });
            EXPECT_EQ(FailureText([&]() { gone.GetPhysicalCapacity(L"Gone"); }),
                      "Cannot determine capacity of absolute share/mountpoint");
        }

        TEST_F(PhysicalViewTests, EveryPlaceIsAMountPointNamedAfterItsLastComponent)
        {
            const PhysicalView view([]() {
                return std::vector<Pal::IO::ShellPlace>{{L"/", L"File System"}, {L"/mnt/usb disk", L"usb disk"}};
            });
            // Each place becomes display name, name and full path; the name is the last component
            // of the path, and "/" keeps "/" since it has none. The order follows the place list.
            const std::vector<Types::IO::MountPointData> expected = {
                {L"File System", L"/", L"/"},
                {L"usb disk", L"usb disk", L"/mnt/usb disk"},
            };
            EXPECT_EQ(view.ListPhysicalMountPoints(), expected);
            EXPECT_EQ(view.ListPhysicalMountPointNames(), (std::vector<std::wstring>{L"File System", L"usb disk"}));
        }
    }
}
