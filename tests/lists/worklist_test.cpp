/*
 * Pins down the working-list rules: duplicate checks that fold only ASCII case, removing and
 * drag-moving selected entries, list names taken from file names, choosing which library file to
 * mark as the working list, and deciding whether edited entries must be written back. Each test
 * builds entries or a temporary library folder, calls one rule function and compares the result
 * exactly. The table-driven cases stream their label into the failure message.
 */
#include <gtest/gtest.h>

#include "testsupport.h"
#include "worklist.h"

using namespace lists;
using testsupport::Gb;

// Only ASCII letters are folded, so "Tom" and "TOM" match "tom". The Gb-encoded name matches only
// its identical bytes. The empty string is an ordinary entry: it is added once and found the
// second time.
TEST(WorkingListRules, AddIfAbsentIgnoresAsciiCaseOnly) {
  Entries entries = {"tom", Gb(u8"张三")};
  EXPECT_FALSE(AddIfAbsent(entries, "Tom"));
  EXPECT_FALSE(AddIfAbsent(entries, "TOM"));
  EXPECT_TRUE(AddIfAbsent(entries, "tom "));  // whole text, no trimming
  EXPECT_FALSE(AddIfAbsent(entries, Gb(u8"张三")));
  EXPECT_TRUE(AddIfAbsent(entries, ""));
  EXPECT_FALSE(AddIfAbsent(entries, ""));
  // New entries are appended at the end, in the order they were added.
  EXPECT_EQ(entries, (Entries{"tom", Gb(u8"张三"), "tom ", ""}));
}

// The flags run parallel to the entries by position, and only the true positions are removed,
// whatever their text reads.
TEST(WorkingListRules, RemovingTakesExactlyTheSelectedEntries) {
  // An unselected entry that reads like the old deletion marker stays.
  EXPECT_EQ(WithoutSelected({"a", "x@x", "b", "c"}, {false, false, true, false}), (Entries{"a", "x@x", "c"}));
  EXPECT_EQ(WithoutSelected({"a", "b"}, {false, false}), (Entries{"a", "b"}));
  EXPECT_EQ(WithoutSelected({"a", "b"}, {true, true}), Entries{});
}

// Moved entries keep their original order and are inserted before the target entry. For example,
// dropping A and E on C leaves B C D and then inserts them before C, giving B A E C D. In every
// case the returned index equals the target passed in, and an absent target gives nothing back.
TEST(WorkingListRules, DropMovesTheSelectedNames) {
  struct Case {
    const char* what;
    std::vector<bool> selected;  // over A B C D E
    std::optional<size_t> target;
    Entries after;
    std::optional<size_t> select;
  } cases[] = {
      {"B and D dropped on A", {false, true, false, true, false}, 0, {"B", "D", "A", "C", "E"}, 0},
      {"B and D dropped below the last", {false, true, false, true, false}, std::nullopt, {"A", "C", "E", "B", "D"},
       std::nullopt},
      {"B dropped on D", {false, true, false, false, false}, 3, {"A", "C", "B", "D", "E"}, 3},
      {"B dropped on itself", {false, true, false, false, false}, 1, {"A", "B", "C", "D", "E"}, 1},
      {"B and C dropped on C", {false, true, true, false, false}, 2, {"A", "B", "C", "D", "E"}, 2},
      {"A and E dropped on C", {true, false, false, false, true}, 2, {"B", "A", "E", "C", "D"}, 2},
      {"nothing selected", {false, false, false, false, false}, 1, {"A", "B", "C", "D", "E"}, 1},
  };
  // Each case starts from a fresh A to E list, because MoveSelected edits the list in place.
  for (const Case& c : cases) {
    Entries entries = {"A", "B", "C", "D", "E"};
    EXPECT_EQ(MoveSelected(entries, c.selected, c.target), c.select) << c.what;
    EXPECT_EQ(entries, c.after) << c.what;
  }
}

// Both .txt and .doc are stripped, and a bare ".txt" leaves an empty name.
TEST(WorkingListRules, ListNames) {
  EXPECT_EQ(ListNameOfFile(Gb(u8"客户.txt")), Gb(u8"客户"));
  EXPECT_EQ(ListNameOfFile(Gb(u8"名单.doc")), Gb(u8"名单"));
  EXPECT_EQ(ListNameOfFile("a.txt"), "a");
  EXPECT_EQ(ListNameOfFile(".txt"), "");
  EXPECT_EQ(ListNameOfFile(Gb(u8"空")), "");  // two bytes: four characters or fewer
}

// Two of the four file names contain the list name, and the later of them in the library's listing
// is marked.
TEST(WorkingListRules, LibraryMarksTheLastFileNameContainingTheListName) {
  testsupport::TempDir dir;
  for (const char8_t* name : {u8"客户.txt", u8"老客户.txt", u8"会员.txt", u8"名单.doc"})
    testsupport::WriteBytes(dir.File(Gb(name)), "");
  const std::string library = dir.Path();
  Library marked = ReadLibrary(library, Gb(u8"客户"));
  ASSERT_EQ(marked.listNames.size(), 4U);
  ASSERT_TRUE(marked.marked.has_value());
  EXPECT_EQ(marked.fileNames[*marked.marked], Gb(u8"老客户.txt"));
  // An empty list name, or one that no file name contains, marks nothing.
  EXPECT_FALSE(ReadLibrary(library, "").marked.has_value());
  EXPECT_FALSE(ReadLibrary(library, Gb(u8"没有")).marked.has_value());

  const std::vector<std::string> names = {"vip", Gb(u8"会员"), "VIP"};
  // The extension is ignored and ASCII case is folded. "Vip.TXT" matches indexes 0 and 2 and gives
  // 2, the last one. A name without an extension matches nothing.
  EXPECT_EQ(ExactLibraryEntry(names, "Vip.TXT"), 2U);
  EXPECT_EQ(ExactLibraryEntry(names, Gb(u8"会员.txt")), 1U);
  EXPECT_FALSE(ExactLibraryEntry(names, "vip").has_value());
}

TEST(WorkingListRules, LibraryLeavesOutTemporaryAndLockFiles) {
  // A write cut short by a crash leaves its temporary file beside the list; it is neither listed
  // nor taken for the working list, although its name contains the list's.
  testsupport::TempDir dir;
  for (const char8_t* name : {u8"客户.txt", u8"客户.txt.~rvtmp~Ab12Cd", u8".rivavaru.lock"})
    testsupport::WriteBytes(dir.File(Gb(name)), "");
  const Library library = ReadLibrary(dir.Path(), Gb(u8"客户"));
  EXPECT_EQ(library.listNames, std::vector<std::string>{Gb(u8"客户")});
  EXPECT_EQ(library.fileNames, std::vector<std::string>{Gb(u8"客户.txt")});
  // With the leftovers excluded, the one real list is both listed and marked, at index 0.
  EXPECT_EQ(library.marked, std::optional<size_t>(0));
}

TEST(WorkingListRules, LibraryMarksTheWorkingListsOwnFileBeforeAnyNameContainingIt) {
  testsupport::TempDir dir;
  for (const char8_t* name : {u8"客户.txt", u8"老客户 名单.txt", u8"会员.txt"})
    testsupport::WriteBytes(dir.File(Gb(name)), "");
  // Path() ends in a separator. Dropping it checks that files whose paths were built with the
  // separator are still recognised as inside the library.
  const std::string library = dir.Path().substr(0, dir.Path().size() - 1);
  struct Case {
    const char* what;
    std::string name;
    std::string file;
    std::optional<std::string> marked;
  } cases[] = {
      {"own file after a library click", Gb(u8"客户"), dir.File(Gb(u8"客户.txt")), Gb(u8"客户.txt")},
      {"own file after change list", Gb(u8"客户.txt"), dir.File(Gb(u8"客户.txt")), Gb(u8"客户.txt")},
      {"own file written another way", Gb(u8"客户"), dir.File(Gb(u8"./客户.txt")), Gb(u8"客户.txt")},
      {"a file outside the library: by name", Gb(u8"客户"), "/elsewhere/" + Gb(u8"客户.txt"), Gb(u8"老客户 名单.txt")},
      {"no file: by name", Gb(u8"客户"), "", Gb(u8"老客户 名单.txt")},
      {"own file gone from the library: by name", Gb(u8"客户"), dir.File(Gb(u8"客.txt")), Gb(u8"老客户 名单.txt")},
      {"nothing matches", Gb(u8"没有"), "", std::nullopt},
  };
  for (const Case& c : cases) {
    // The third argument is the file the working list is bound to. When it names a file of this
    // library, however the path is spelt, that file is marked. Otherwise the mark falls back to
    // the file names that contain the list name.
    const Library read = ReadLibrary(library, c.name, c.file);
    const std::optional<std::string> marked =
        read.marked ? std::optional<std::string>(read.fileNames[*read.marked]) : std::nullopt;
    EXPECT_EQ(marked, c.marked) << c.what;
  }

  const std::vector<std::string> files = {"vip.txt", Gb(u8"会员.txt"), "Vip.doc"};
  EXPECT_EQ(FileNamedIgnoringCase(files, "VIP.TXT"), 0U);
  EXPECT_EQ(FileNamedIgnoringCase(files, "vip.DOC"), 2U);
  EXPECT_FALSE(FileNamedIgnoringCase(files, "vip").has_value());
}

TEST(WorkingListRules, WrittenBackOnlyWhenChanged) {
  // The fields are the path, the entries as read, the encoding, and whether the read was cut at a
  // NUL.
  const FileState read{"/l/a.txt", {"a", "b"}, Encoding::Utf16Le, false};
  const FileState cut{"/l/a.txt", {"a", "b"}, Encoding::Gbk, true};
  struct Case {
    const char* what;
    FileState state;
    std::string file;
    Entries entries;
    WriteBack expected;
  } cases[] = {
      {"as read", read, "/l/a.txt", {"a", "b"}, WriteBack::None},
      {"a name added", read, "/l/a.txt", {"a", "b", "c"}, WriteBack::Write},
      {"reordered", read, "/l/a.txt", {"b", "a"}, WriteBack::Write},
      {"emptied", read, "/l/a.txt", {}, WriteBack::Write},
      {"no file", read, " ", {"x"}, WriteBack::None},
      {"bound to a file the state does not describe", read, "/l/b.txt", {"a", "b"}, WriteBack::Write},
      {"cut at a NUL, as read", cut, "/l/a.txt", {"a", "b"}, WriteBack::None},
      {"cut at a NUL, changed", cut, "/l/a.txt", {"a"}, WriteBack::AskFirst},
  };
  // Reordering counts as a change and a blank file name means nothing is written. A file other
  // than the one the state describes is written even with the same entries. A truncated read asks
  // first only when the entries differ from what was read.
  for (const Case& c : cases) EXPECT_EQ(WriteBackNeeded(c.state, c.file, c.entries), c.expected) << c.what;
}
