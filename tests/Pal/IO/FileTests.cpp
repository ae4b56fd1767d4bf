/*
 * Tests check the Pal::IO file layer against real files in a fresh TemporaryFolder for each test.
 * They cover mode-string parsing, the File wrapper's open, read, write and close cycle,
 * page-aligned direct I/O, whole-file read and write helpers, replacement by writing beside the
 * file and renaming, removal of leftover temporary files, record appending that survives a cut
 * line, and ScopedFile. Results are read back with plain std streams, stat or std::filesystem
 * rather than through the code under test. Failures are compared by exact message text through
 * MessageOf, so the wording is part of what is checked.
 */
#include "Pal/IO/File.h"
#include "Pal/IO/ScopedFile.h"
#include "Pal/PageSize.h"
#include "Pal/RuntimeException.h"

#include "support/TemporaryFolder.h"
#include "support/ExceptionText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using TestSupport::MessageOf;

namespace
{
    // Reads in binary mode so "\r\n" and zero bytes come back unchanged; a file that cannot be
    // opened yields an empty string, since the stream gives no characters.
    std::string Contents(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Builds the quoted form that error messages use for a path, e.g. /t/f becomes "/t/f" with the
    // quotes included.
    std::string Quoted(const std::filesystem::path& path)
    {
        return "\"" + path.string() + "\"";
    }
}

TEST(FileMode, LettersCombineIntoOpenFlags)
{
    // Later letters can override earlier ones: "rw" equals "w", "r++" equals "r+", and "+" alone
    // equals "r". Adding "d" ORs in 0x4000, so "a+d" is 0x442 | 0x4000 = 0x4442.
    const std::vector<std::pair<std::string, Pal::IO::OpenFlags>> cases = {
        {"r", 0},          {"r+", 0x2},      {"w", 0x241},    {"w+", 0x242},   {"a", 0x441},
        {"a+", 0x442},     {"wd", 0x4241},   {"rd", 0x4000},  {"rw", 0x241},   {"s", 0x1000},
        {"+", 0},          {"r++", 0x2},     {"ww", 0x241},   {"ds", 0x5000},  {"a+d", 0x4442},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Pal::IO::ParseFileMode(c.first, L"f"), c.second) << c.first;

    // Any letter outside the accepted set, a space included, rejects the whole mode. The message
    // shows the name with each '&' doubled, so "a&b" reads "a&&b".
    for (const std::string bad : {"x", "rb", "wt", "w x"})
        EXPECT_EQ(MessageOf([&] { Pal::IO::ParseFileMode(bad, L"a&b"); }), "Unexpected file mode for file \"a&&b\"")
            << bad;
}

TEST(File, OpensByModeAndKeepsNameAndFlags)
{
    TestSupport::TemporaryFolder folder;
    const auto path = folder.Path() / "f.txt";
    // The constructor opens at once, and its flags match the parse table: "w" gives 0x241.
    Pal::IO::File file(path.wstring(), "w");
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(file.GetName(), path.wstring());
    EXPECT_EQ(file.GetFlags(), 0x241);
    file.Write(std::string("hello"));
    // Both Write overloads append in call order, giving "hello" then "!\n".
    file.Write(std::vector<std::uint8_t>{'!', '\n'});
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    // Close clears the name and flags as well as the handle.
    EXPECT_EQ(file.GetName(), L"");
    EXPECT_EQ(file.GetFlags(), 0);
    EXPECT_EQ(Contents(path), "hello!\n");

    file.Open(path.wstring(), "r");
    char buffer[16] = {};
    // Read returns the count actually read (7), not the buffer size (16).
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 7);
    EXPECT_EQ(std::string(buffer, 7), "hello!\n");

    // "r" followed by "w" behaves as "w".
    file.Open(path.wstring(), "rw");
    // Reopening an open File with "rw" truncates, as the empty contents after Close show.
    EXPECT_EQ(file.GetFlags(), 0x241);
    file.Close();
    EXPECT_EQ(Contents(path), "");
}

TEST(File, FailuresAndTheirTexts)
{
    TestSupport::TemporaryFolder folder;
    const auto path = folder.WriteFile("x.txt", "x");
    char buffer[4] = {};

    // A default File has an empty name, so its messages show '""'.
    Pal::IO::File closed;
    EXPECT_EQ(MessageOf([&] { closed.Read(buffer, 1); }), "File '\"\"' is not open for reading");
    EXPECT_EQ(MessageOf([&] { closed.Write(buffer, 1); }), "File '\"\"' is not open for writing");
    // Seek and Truncate report failure on a closed file by returning false, not by throwing.
    EXPECT_FALSE(closed.Seek(0));
    EXPECT_FALSE(closed.Truncate());
    // An empty name and an empty mode are each rejected before any open is tried.
    EXPECT_EQ(MessageOf([&] { closed.Open(L"", "r"); }), "Filename not specified");
    EXPECT_EQ(MessageOf([&] { closed.Open(path.wstring(), ""); }), "Mode not specified");
    EXPECT_EQ(MessageOf([&] { closed.Open((folder.Path() / "missing").wstring(), "r"); }),
              "Cannot open file " + Quoted(folder.Path() / "missing"));

    // "r+" allows both reading and writing, so the checks below fail on their arguments and not on
    // the mode.
    Pal::IO::File open(path.wstring(), "r+");
    EXPECT_EQ(MessageOf([&] { open.Read(nullptr, 1); }), "Invalid read buffer");
    EXPECT_EQ(MessageOf([&] { open.Write(nullptr, 1); }), "Invalid write buffer");
    // A negative byte count is refused with its own message rather than being passed on.
    EXPECT_EQ(MessageOf([&] { open.Write(buffer, -1); }), "Cannot write a negative number of bytes.");

    // A bad mode closes the file that was open before.
    EXPECT_EQ(MessageOf([&] { open.Open(path.wstring(), "x"); }), "Unexpected file mode for file " + Quoted(path));
    // The failed Open left the object closed, so Seek and Truncate fail as on a never-opened File.
    EXPECT_FALSE(open.IsOpen());
    EXPECT_FALSE(open.Seek(0));
    EXPECT_FALSE(open.Truncate());
}

TEST(File, AppendModeCannotRead)
{
    TestSupport::TemporaryFolder folder;
    const auto path = folder.WriteFile("a.txt", "1");
    // "a+" has the same 0x2 bit as "r+" in the parse table, yet reading still fails below.
    Pal::IO::File file(path.wstring(), "a+");
    file.Write(std::string("2"));
    char buffer[4];
    // Seek succeeds, but the read after it fails with a message that differs from the closed-file
    // case.
    EXPECT_TRUE(file.Seek(0));
    EXPECT_EQ(MessageOf([&] { file.Read(buffer, 1); }), "Cannot read from handle.");
    file.Close();
    // The earlier "1" is kept, and the write lands after it.
    EXPECT_EQ(Contents(path), "12");
}

TEST(File, DirectModeChecksAlignmentBeforeWriting)
{
    TestSupport::TemporaryFolder folder;
    const auto path = folder.Path() / "d.bin";
    const std::int32_t page = Pal::GetPageSize();
    // aligned_alloc needs a size that is a multiple of the alignment, hence two whole pages;
    // unique_ptr releases the block with free.
    std::unique_ptr<std::uint8_t, decltype(&std::free)> block(
        static_cast<std::uint8_t*>(std::aligned_alloc(page, static_cast<std::size_t>(page) * 2)), &std::free);
    std::memset(block.get(), 'd', static_cast<std::size_t>(page) * 2);

    Pal::IO::File file(path.wstring(), "wd");
    EXPECT_EQ(file.GetFlags(), 0x4241);
    // 5000 is not a multiple of the page. With a 4096-byte page the text ends "alignment =4096
    // modulo =904".
    EXPECT_EQ(MessageOf([&] { file.Write(block.get(), 5000); }),
              "Buffer size 5000 not I/O aligned; alignment =" + std::to_string(page) +
                  " modulo =" + std::to_string(5000 % page));
    // The check runs before any write, so the file stays empty.
    EXPECT_EQ(std::filesystem::file_size(path), 0u) << "nothing was written";
    // A misaligned address with an aligned length is also refused. Only the fact of a throw is
    // checked.
    EXPECT_NE(MessageOf([&] { file.Write(block.get() + 1, page); }), "<nothing thrown>");
    EXPECT_EQ(std::filesystem::file_size(path), 0u);

    // An aligned address with a length of exactly one page passes and is written.
    file.Write(block.get(), page);
    file.Close();
    EXPECT_EQ(std::filesystem::file_size(path), static_cast<std::uintmax_t>(page));

    file.Open(path.wstring(), "rd");
    // Reads follow the same rule: 100 bytes is refused, while a whole page reads back the page
    // written.
    EXPECT_NE(MessageOf([&] { file.Read(block.get(), 100); }), "<nothing thrown>");
    EXPECT_EQ(file.Read(block.get(), page), page);
}

TEST(File, AlignmentRule)
{
    const std::int32_t page = Pal::GetPageSize();
    std::unique_ptr<std::uint8_t, decltype(&std::free)> block(
        static_cast<std::uint8_t*>(std::aligned_alloc(page, page)), &std::free);
    // Zero bytes passes, and so does any whole number of pages, here 256.
    EXPECT_NO_THROW(Pal::IO::CheckIoAlignment(block.get(), 0));
    EXPECT_NO_THROW(Pal::IO::CheckIoAlignment(block.get(), page * 256));
    // One page plus one byte leaves modulo 1 in the message.
    EXPECT_EQ(MessageOf([&] { Pal::IO::CheckIoAlignment(block.get(), page + 1); }),
              "Buffer size " + std::to_string(page + 1) + " not I/O aligned; alignment =" + std::to_string(page) +
                  " modulo =1");
    // An address 8 bytes past the aligned block fails even with a page-sized length.
    EXPECT_NE(MessageOf([&] { Pal::IO::CheckIoAlignment(block.get() + 8, page); }), "<nothing thrown>");
}

TEST(File, MovingKeepsTheOpenFile)
{
    TestSupport::TemporaryFolder folder;
    const auto path = folder.WriteFile("m.txt", "m");
    Pal::IO::File first(path.wstring(), "r");
    // The move takes the handle and the name, leaving the source closed with an empty name.
    Pal::IO::File second(std::move(first));
    EXPECT_FALSE(first.IsOpen());
    EXPECT_EQ(first.GetName(), L"");
    EXPECT_TRUE(second.IsOpen());
    EXPECT_EQ(second.GetName(), path.wstring());

    // A moved-from file can be opened again.
    first.Open(path.wstring(), "r");
    EXPECT_TRUE(first.IsOpen());
}

TEST(WholeFile, ReadBytesTextAndLines)
{
    TestSupport::TemporaryFolder folder;
    const auto empty = folder.WriteFile("empty.txt", "");
    // The length 5 is given explicitly because the literal holds a zero byte, which would end a
    // plain C string.
    const auto binary = folder.WriteFile("bin.dat", std::string("a\0b\r\n", 5));
    EXPECT_EQ(Pal::IO::ReadAllText(empty.wstring()), "");
    EXPECT_EQ(Pal::IO::ReadAllBytes(binary.wstring()), (std::vector<std::uint8_t>{'a', 0, 'b', '\r', '\n'}));
    // Neither helper changes "\r\n", and both keep the zero byte.
    EXPECT_EQ(Pal::IO::ReadAllText(binary.wstring()), std::string("a\0b\r\n", 5));

    const auto missing = folder.Path() / "missing.txt";
    EXPECT_EQ(MessageOf([&] { Pal::IO::ReadAllText(missing.wstring()); }), "Cannot open file " + Quoted(missing));
    // Reading a folder as a file throws Pal::RuntimeException; the text is not checked here.
    EXPECT_THROW(Pal::IO::ReadAllBytes(folder.WidePath()), Pal::RuntimeException);
}

TEST(WholeFile, LinesWithEitherLineEnd)
{
    using Lines = std::vector<std::string>;
    // nonEmpty holds the lines with blank ones dropped; all keeps the blank ones.
    struct Case
    {
        std::string content;
        Lines nonEmpty;
        Lines all;
    };
    // "\n" and "\r\n" both end a line, and a final line end adds no extra line: "\n" is one empty
    // line, "" is none, and inner spaces stay.
    const std::vector<Case> cases = {
        {"a\n\nb\n", {"a", "b"}, {"a", "", "b"}},
        {"a\r\n\r\nb\r\n", {"a", "b"}, {"a", "", "b"}},
        {"a\r\nb", {"a", "b"}, {"a", "b"}},
        {"", {}, {}},
        {"\n", {}, {""}},
        {"x\n\n", {"x"}, {"x", ""}},
        {" a \r\n", {" a "}, {" a "}},
    };
    TestSupport::TemporaryFolder folder;
    for (const auto& c : cases)
    {
        // Each case overwrites the same file.
        const auto path = folder.WriteFile("lines.txt", c.content);
        EXPECT_EQ(Pal::IO::ReadLines(path.wstring()), c.nonEmpty);
        // ReadAllLines with true must agree with ReadLines.
        EXPECT_EQ(Pal::IO::ReadAllLines(path.wstring(), true), c.nonEmpty);
        EXPECT_EQ(Pal::IO::ReadAllLines(path.wstring(), false), c.all);
    }
    // A missing file gives ReadLines an empty result, while ReadAllLines throws.
    EXPECT_TRUE(Pal::IO::ReadLines((folder.Path() / "missing").wstring()).empty());
    EXPECT_THROW(Pal::IO::ReadAllLines((folder.Path() / "missing").wstring(), false), Pal::RuntimeException);
}

TEST(WholeFile, WriteReplacesTheWholeFile)
{
    TestSupport::TemporaryFolder folder;
    const auto path = folder.Path() / "w.txt";
    Pal::IO::WriteAllText(path.wstring(), std::string("first, longer text"));
    EXPECT_EQ(Contents(path), "first, longer text");
    struct stat created{};
    ASSERT_EQ(::stat(path.c_str(), &created), 0);
    // A newly created file gets 0644.
    EXPECT_EQ(created.st_mode & 0777, 0644u);

    // The replacement keeps the permissions and leaves no temporary file behind.
    std::filesystem::permissions(path, std::filesystem::perms(0600));
    Pal::IO::WriteAllText(path.wstring(), std::vector<std::uint8_t>{'s', '\r', '\n'});
    EXPECT_EQ(Contents(path), "s\r\n");
    struct stat replaced{};
    ASSERT_EQ(::stat(path.c_str(), &replaced), 0);
    EXPECT_EQ(replaced.st_mode & 0777, 0600u);

    // The pointer-and-length overload writes only the first 2 bytes of "abc".
    Pal::IO::WriteAllText(path.wstring(), "abc", 2);
    EXPECT_EQ(Contents(path), "ab");
    // An empty string leaves an empty file rather than removing it.
    Pal::IO::WriteAllText(path.wstring(), std::string());
    EXPECT_EQ(Contents(path), "");
    // Only w.txt remains, so no temporary file from the writes above is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), std::filesystem::directory_iterator()),
              1);

    // Writing through a symbolic link replaces the file it points to and keeps the link.
    const auto link = folder.Path() / "link.txt";
    std::filesystem::create_symlink(path, link);
    Pal::IO::WriteAllText(link.wstring(), std::string("via link"));
    // The link itself survives; its target got the new text.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(Contents(path), "via link");

    const auto inMissingFolder = folder.Path() / "no" / "f.txt";
    // A missing parent folder fails with the requested path quoted.
    EXPECT_EQ(MessageOf([&] { Pal::IO::WriteAllText(inMissingFolder.wstring(), std::string("x")); }),
              "Cannot open file " + Quoted(inMissingFolder));
}

TEST(WholeFile, ReplacementIsWrittenBesideAndRenamedIntoPlace)
{
    // A second name of the old file shows whether the old bytes were ever touched: a file rewritten
    // in place (truncated, then written) would change under both names, and a crash between the
    // two steps would leave it empty.
    TestSupport::TemporaryFolder folder;
    const auto path = folder.Path() / "accounts.xml";
    const auto oldName = folder.Path() / "old-name";
    Pal::IO::WriteAllText(path.wstring(), std::string("old content"));
    // The hard link shares the file's data, so it keeps showing the old file after the replace.
    std::filesystem::create_hard_link(path, oldName);

    Pal::IO::WriteAllText(path.wstring(), std::string("new"));
    EXPECT_EQ(Contents(path), "new");
    // The old bytes are untouched under the second name.
    EXPECT_EQ(Contents(oldName), "old content");
    // A count of 1 shows that path now names a new file, not the linked one.
    EXPECT_EQ(std::filesystem::hard_link_count(path), 1u);
}

// A whole-file write killed before its rename leaves its temporary file; the next start of the file's
// writer removes exactly those, and nothing that only looks like one.
TEST(WholeFile, TemporaryFilesOfInterruptedWritesAreRemovedAndNothingElse)
{
    TestSupport::TemporaryFolder folder;
    const auto path = folder.Path() / "accounts";
    Pal::IO::WriteAllText(path.wstring(), std::string("kept"));
    // Made the way a write makes its temporary file.
    std::string interrupted = (folder.Path() / ".accounts.XXXXXX").string();
    // mkostemp replaces the six X's with unique characters, so the result is named exactly as a
    // real leftover.
    const int descriptor = ::mkostemp(interrupted.data(), 0);
    ASSERT_GE(descriptor, 0);
    ::close(descriptor);
    // Leftovers are ".accounts." plus six letters or digits. The others break that pattern by
    // length (5 or 7), a '-', a missing dot, a '_' separator, another base name, or extra bytes
    // after six characters.
    const std::vector<std::string> leftovers = {".accounts.aZ09xY", ".accounts.000000"};
    const std::vector<std::string> others = {
        ".accounts.abc12",   ".accounts.abc1234", ".accounts.abc-12", "accounts.abc123", ".accounts_abc123",
        ".accounts2.abc123", ".account.abc123",   ".other.abc123",    "accounts.bak",    ".accounts.abc12\xC3\xA9"};
    for (const auto& name : leftovers)
        folder.WriteFile(name, "hashes");
    for (const auto& name : others)
        folder.WriteFile(name, "not ours");
    // Links and folders with such names are not what a write leaves: they stay, and so does what a
    // link leads to.
    const auto outside = folder.Path() / "sub" / ".accounts.Target";
    folder.WriteFile("sub/.accounts.Target", "elsewhere");
    std::filesystem::create_symlink(outside, folder.Path() / ".accounts.Linked");
    std::filesystem::create_directory(folder.Path() / ".accounts.Folder");

    // Three removed: the mkostemp file and the two leftovers.
    EXPECT_EQ(3u, Pal::IO::RemoveInterruptedWrites(path.wstring()));

    EXPECT_FALSE(std::filesystem::exists(interrupted));
    for (const auto& name : leftovers)
        EXPECT_FALSE(std::filesystem::exists(folder.Path() / name)) << name;
    for (const auto& name : others)
        EXPECT_EQ("not ours", Contents(folder.Path() / name)) << name;
    EXPECT_TRUE(std::filesystem::is_symlink(folder.Path() / ".accounts.Linked"));
    // The file that the pattern-named link leads to is left alone.
    EXPECT_EQ("elsewhere", Contents(outside));
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path() / ".accounts.Folder"));
    EXPECT_EQ("kept", Contents(path));

    // A second pass finds nothing, and a missing folder gives 0 instead of throwing.
    EXPECT_EQ(0u, Pal::IO::RemoveInterruptedWrites(path.wstring()));
    EXPECT_EQ(0u, Pal::IO::RemoveInterruptedWrites((folder.Path() / "missing" / "accounts").wstring()));
}

TEST(WholeFile, AppendCreatesOnlyForNonEmptyText)
{
    TestSupport::TemporaryFolder folder;
    const auto path = folder.Path() / "app.txt";
    // Empty text does not create the file.
    Pal::IO::AppendAllText(path.wstring(), "");
    EXPECT_FALSE(std::filesystem::exists(path));
    Pal::IO::AppendAllText(path.wstring(), "one\n");
    Pal::IO::AppendAllText(path.wstring(), "two\n");
    EXPECT_EQ(Contents(path), "one\ntwo\n");
}

TEST(WholeFile, RecordsAreAppendedWholeAndNeverJoinALineACrashCut)
{
    TestSupport::TemporaryFolder folder;
    const auto path = folder.Path() / "report.txt";
    // Private gives a new file 0600.
    Pal::IO::AppendRecord(path.wstring(), "first\n", Pal::IO::NewFileAccess::Private);
    struct stat status = {};
    ASSERT_EQ(0, ::stat(path.c_str(), &status));
    EXPECT_EQ(0600u, status.st_mode & 0777);
    // What a crash in the middle of a record leaves; the next record must not become part of it.
    std::ofstream(path, std::ios::binary | std::ios::app) << "cut sho";
    // The file ends without a line end, so one is added first, closing "cut sho" on its own line.
    Pal::IO::AppendRecord(path.wstring(), "second\n", Pal::IO::NewFileAccess::Private);
    // A record lacking a final "\n" gets one.
    Pal::IO::AppendRecord(path.wstring(), "third", Pal::IO::NewFileAccess::Private);
    EXPECT_EQ(Contents(path), "first\ncut sho\nsecond\nthird\n");
}

TEST(WholeFile, AKeptRecordFileFollowsItsNameWhenTheFileIsRemovedOrReplaced)
{
    TestSupport::TemporaryFolder folder;
    const auto path = folder.Path() / "report.txt";
    std::ofstream(path, std::ios::binary) << "cut sho";
    {
        Pal::IO::RecordFile file(path.wstring(), Pal::IO::NewFileAccess::Private);
        // The open RecordFile also closes a partial line left by someone else.
        file.Append("first");
        // A record already ending in "\n" gets no second one.
        file.Append("second\n");
        EXPECT_EQ(Contents(path), "cut sho\nfirst\nsecond\n");

        // Rotated by hand: the old file keeps what it had, the new name gets what follows.
        const auto rotated = folder.Path() / "report.old";
        std::filesystem::rename(path, rotated);
        std::ofstream(path, std::ios::binary) << "header without end";
        // After the rename the name denotes a new file, and the append goes there, ending its
        // unfinished header line first.
        file.Append("third");
        EXPECT_EQ(Contents(rotated), "cut sho\nfirst\nsecond\n");
        EXPECT_EQ(Contents(path), "header without end\nthird\n");

        std::filesystem::remove(path);
        // With the file removed, the append recreates it, again with 0600.
        file.Append("fourth");
        EXPECT_EQ(Contents(path), "fourth\n");
        struct stat status = {};
        ASSERT_EQ(0, ::stat(path.c_str(), &status));
        EXPECT_EQ(0600u, status.st_mode & 0777);
        // An empty record writes nothing, not even a line end.
        file.Append("");
        EXPECT_EQ(Contents(path), "fourth\n");
    }
    // Destroying the RecordFile leaves the contents as they were.
    EXPECT_EQ(Contents(path), "fourth\n");
}

TEST(WholeFile, ALargeRecordIsWrittenWhole)
{
    TestSupport::TemporaryFolder folder;
    const auto path = folder.Path() / "report.txt";
    std::string record(8 * 1024 * 1024, 'x');
    // One differing byte at a fixed offset shows any lost or reordered part of the 8 MiB record.
    record[12345] = 'y';
    Pal::IO::AppendRecord(path.wstring(), record, Pal::IO::NewFileAccess::Private);
    Pal::IO::RecordFile file(path.wstring(), Pal::IO::NewFileAccess::Private);
    // The kept RecordFile writes the same large record whole, after the first one.
    file.Append(record);
    EXPECT_EQ(Contents(path), record + "\n" + record + "\n");
}

TEST(ScopedFile, OpensAndClosesAFilePointer)
{
    TestSupport::TemporaryFolder folder;
    const auto path = folder.Path() / "s.txt";
    {
        // The mode is given as a wide string, like the name.
        Pal::IO::ScopedFile file(path.wstring(), L"wb");
        ASSERT_NE(file.Get(), nullptr);
        std::fputs("scoped", file.Get());
    }
    // The file is closed, and its output flushed, when the ScopedFile leaves scope.
    EXPECT_EQ(Contents(path), "scoped");
    {
        // A mode with "ccs=UTF-8" is accepted, and the 6 bytes read back.
        Pal::IO::ScopedFile file(path.wstring(), L"r, ccs=UTF-8");
        char buffer[16] = {};
        EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, file.Get()), 6u);
    }
    // The failure text does not include the path.
    EXPECT_EQ(MessageOf([&] { Pal::IO::ScopedFile((folder.Path() / "no" / "x").wstring(), L"r"); }),
              "Cannot open FILE*.");
}
