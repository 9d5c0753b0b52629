/*
 * Checks the record store's bulk operations against the same results built one record at a time:
 * inserting or taking the records of another store, deleting rows that match a predicate,
 * appending a record from one text per field, and finding records or reading text by row without
 * moving the cursor or posting an edit. Add appends and posts a record with a name and a phone,
 * and Phones reads the phone column in row order; the tests compare stores through these two
 * helpers.
 */
#include <gtest/gtest.h>

#include "contactschema.h"
#include "error.h"
#include "recordstore.h"
#include "testsupport.h"

// The store's bulk operations must leave exactly what the one-record-at-a-time operations would.

namespace {

using data::RecordStore;

// Reads by row index through TextAt, so the cursor never moves; the phone field must exist, since
// the FindField result is dereferenced unchecked.
std::vector<std::string> Phones(const RecordStore& store) {
  std::vector<std::string> phones;
  const size_t f = *store.FindField(data::kFieldPhone);
  for (size_t row = 0; row < static_cast<size_t>(store.RecordCount()); ++row) phones.push_back(store.TextAt(row, f));
  return phones;
}

void Add(RecordStore& store, const std::string& name, const std::string& phone) {
  store.Append();
  store.FieldByName(data::kFieldName).SetAsString(name);
  store.FieldByName(data::kFieldPhone).SetAsString(phone);
  store.Post();
}

}  // namespace

TEST(BulkOperations, InsertRecordsFromMatchesPostingThemOneByOne) {
  // Copied, the records stay in their store too; taken, they leave it.
  for (const bool take : {false, true}) {
    RecordStore bulk, single, added;
    data::CreateContactStore(bulk);
    data::CreateContactStore(single);
    added.CreateDataSet(data::ContactFields());  // no index: the order they were added in
    for (const auto& [name, phone] : std::vector<std::pair<std::string, std::string>>{{"b", "1"}, {"d", "2"}, {"b", "3"}}) {
      Add(bulk, name, phone);
      Add(single, name, phone);
    }
    bulk.Locate(data::kFieldName, {"d"});
    for (const auto& [name, phone] : std::vector<std::pair<std::string, std::string>>{{"e", "4"}, {"b", "5"}, {"a", "6"}, {"b", "7"}}) {
      Add(added, name, phone);
      Add(single, name, phone);
    }
    if (take)
      bulk.TakeRecordsFrom(added);
    else
      bulk.InsertRecordsFrom(added);
    EXPECT_EQ(Phones(bulk), Phones(single)) << "take " << take;
    // The contact store is ordered by name, with ties kept in the order they arrived: a (6), then
    // the b records 1, 3, 5, 7, with bulk's own two ahead of the added ones, then d (2) and e (4).
    EXPECT_EQ(Phones(bulk), (std::vector<std::string>{"6", "1", "3", "5", "7", "2", "4"})) << "take " << take;
    EXPECT_EQ(bulk.FieldByName(data::kFieldName).AsString(), "d") << "the current record stays current; take " << take;
    EXPECT_TRUE(bulk.HasUnsavedChanges()) << "take " << take;
    // added has no index, so a copy leaves its rows in arrival order, 4, 5, 6, 7; a take empties
    // it.
    EXPECT_EQ(Phones(added), take ? std::vector<std::string>{} : (std::vector<std::string>{"4", "5", "6", "7"}))
        << "take " << take;
    // The store given or taken from goes on working.
    Add(added, "f", "8");
    EXPECT_EQ(Phones(added).back(), "8") << "take " << take;
  }
}

TEST(BulkOperations, DeleteRecordsWhereEndsOnTheLastRecord) {
  RecordStore store;
  data::CreateContactStore(store);
  for (int i = 0; i < 6; ++i) Add(store, std::string(1, static_cast<char>('a' + i)), std::to_string(i));
  store.SetRecNo(2);
  // RecNo counts from 1, so record 2 is row 1 ("b"). The predicate removes rows 1, 3, 4 and 5,
  // four in all, and leaves rows 0 and 2; the cursor then stands on the last record left, number
  // 2.
  EXPECT_EQ(store.DeleteRecordsWhere([](size_t row) { return row % 2 == 1 || row == 4; }), 4U);
  EXPECT_EQ(Phones(store), (std::vector<std::string>{"0", "2"}));
  EXPECT_EQ(store.RecNo(), 2);
  EXPECT_EQ(store.DeleteRecordsWhere([](size_t) { return true; }), 2U);
  EXPECT_EQ(store.RecordCount(), 0);
}

TEST(BulkOperations, AppendRecordFromTextsConvertsAndCutsLikeSetAsString) {
  RecordStore store;
  data::CreateContactStore(store);
  std::vector<std::string> texts(store.FieldCount());
  texts[*store.FindField(data::kFieldName)] = std::string(40, 'n');
  texts[*store.FindField(data::kFieldBirthDate)] = "2001/2/3 04:05:06.789";
  store.AppendRecordFromTexts(texts);
  EXPECT_EQ(store.FieldByName(data::kFieldName).AsString(), std::string(30, 'n'));
  // The name is cut to 30 characters. The date text, with slashes, unpadded parts and
  // milliseconds, reads back in dashed form without the fraction, and an empty text leaves its
  // field null.
  EXPECT_EQ(store.FieldByName(data::kFieldBirthDate).AsString(), "2001-02-03 04:05:06");
  EXPECT_TRUE(store.FieldByName(data::kFieldPhone).IsNull());
  texts[*store.FindField(data::kFieldBirthDate)] = "not a date";
  EXPECT_THROW(store.AppendRecordFromTexts(texts), platform::Error);
  // The bad date throws before any record is added, so the count stays at one.
  EXPECT_EQ(store.RecordCount(), 1);
}

TEST(BulkOperations, FindRecordAndTextViewsLeaveTheCursorAlone) {
  RecordStore store;
  data::CreateContactStore(store);
  Add(store, "a", "1");
  Add(store, "b", "2");
  store.First();
  store.Edit();
  store.FieldByName(data::kFieldPhone).SetAsString("pending");
  // FindRecord returns a row counted from 0, while RecNo counts from 1; the search neither posts
  // nor drops the pending phone edit.
  EXPECT_EQ(store.FindRecord(data::kFieldName, {"b"}), 1U);
  // Several field names joined by ';' are matched together: no record has both the name b and the
  // phone 9.
  EXPECT_FALSE(store.FindRecord(data::kFieldName + ";" + data::kFieldPhone, {"b", "9"}).has_value());
  EXPECT_EQ(store.GetState(), RecordStore::State::Edit) << "nothing was posted";
  EXPECT_EQ(store.RecNo(), 1);
  EXPECT_EQ(store.TextViewAt(1, *store.FindField(data::kFieldPhone)), "2");
  EXPECT_EQ(store.TextViewAt(1, *store.FindField(data::kFieldRemarks)), "");
  EXPECT_FALSE(store.IsTextField(*store.FindField(data::kFieldBirthDate)));
}
