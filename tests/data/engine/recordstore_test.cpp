#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>
#include <array>
#include <functional>
#include <numeric>
#include <random>
#include <sstream>

#include "contactschema.h"
#include "error.h"
#include "filesystem.h"
#include "recordstore.h"
#include "testsupport.h"
#include "upkeep.h"

using namespace data;
using testsupport::Gb;

namespace {

std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const platform::Error& e) {
    return e.Message();
  }
  return "(no error)";
}

void AddContact(RecordStore& store, const std::string& name, const std::string& phone = "",
                const std::string& introducer = "") {
  store.Append();
  if (!name.empty()) store.FieldByName(kFieldName).SetAsString(name);
  if (!phone.empty()) store.FieldByName(kFieldPhone).SetAsString(phone);
  if (!introducer.empty()) store.FieldByName(kFieldIntroducer).SetAsString(introducer);
  store.Post();
}

std::string Order(const RecordStore& store) {
  std::string out;
  for (size_t r = 0; r < static_cast<size_t>(store.RecordCount()); ++r) {
    if (r > 0) out += ",";
    out += store.TextAt(r, 0);
  }
  return out;
}

char StateLetter(RecordStore::State s) {
  switch (s) {
    case RecordStore::State::Inactive: return '-';
    case RecordStore::State::Browse: return 'B';
    case RecordStore::State::Edit: return 'E';
    case RecordStore::State::Insert: return 'I';
  }
  return '?';
}

// Runs a sequence of operations, one letter each, separated by ';':
// A append, E edit, P post, C cancel, D delete, F first, L last, N next, R prior,
// #n set RecNo, S x set "姓名" to x, T x set "电话" to x, ?x locate "姓名" = x.
void RunOperations(RecordStore& store, const std::string& ops) {
  std::stringstream in(ops);
  std::string op;
  while (std::getline(in, op, ';')) {
    while (!op.empty() && op.front() == ' ') op.erase(0, 1);
    if (op.empty()) continue;
    const std::string arg = op.size() > 2 ? op.substr(2) : std::string();
    switch (op[0]) {
      case 'A': store.Append(); break;
      case 'E': store.Edit(); break;
      case 'P': store.Post(); break;
      case 'C': store.Cancel(); break;
      case 'D': store.Delete(); break;
      case 'F': store.First(); break;
      case 'L': store.Last(); break;
      case 'N': store.Next(); break;
      case 'R': store.Prior(); break;
      case '#': store.SetRecNo(std::stoi(op.substr(1))); break;
      case 'S': store.FieldByName(kFieldName).SetAsString(arg); break;
      case 'T': store.FieldByName(kFieldPhone).SetAsString(arg); break;
      case '?': store.Locate(kFieldName, {op.substr(1)}); break;
      default: FAIL() << "unknown operation " << op;
    }
  }
}

}  // namespace

TEST(RecordStore, CursorAndStateRules) {
  struct Case {
    const char* start;  // names appended and posted first, comma separated
    const char* ops;
    const char* current;  // "姓名" of the current (or open) record
    char state;
    int count;
    int recNo;
    const char* order;
  };
  const Case cases[] = {
      // Edit on an empty store starts a new record; posting it stores a record with no values.
      {"", "E", "", 'I', 0, 1, ""},
      {"", "E; P", "", 'B', 1, 1, ""},
      // An untouched new record disappears on navigation; a changed one is posted.
      {"", "A; N", "", 'B', 0, 0, ""},
      {"", "A; S x; N", "x", 'B', 1, 1, "x"},
      {"a,b", "A; F", "a", 'B', 2, 1, "a,b"},
      {"a,b", "A; S c; F", "a", 'B', 3, 1, "a,b,c"},
      // Records stay in name order; a new one goes to its place and is current.
      {"b,a", "", "a", 'B', 2, 1, "a,b"},
      {"a,c", "A; S b; P", "b", 'B', 3, 2, "a,b,c"},
      // An edited name moves its record, which stays current.
      {"a,b,c", "#2; E; S z; P", "z", 'B', 3, 3, "a,c,z"},
      {"a,b,c", "#3; E; S 0; P", "0", 'B', 3, 1, "0,a,b"},
      {"a,b,c", "F; E; S z; N", "z", 'B', 3, 3, "b,c,z"},
      {"a,b,c", "F; E; S bb; R", "b", 'B', 3, 1, "b,bb,c"},
      // An unchanged edit is cancelled by moving; Cancel throws the change away.
      {"a,b", "F; E; N", "b", 'B', 2, 2, "a,b"},
      {"a,b", "F; E; S q; C", "a", 'B', 2, 1, "a,b"},
      {"a,b", "F; E; S q; #1", "b", 'B', 2, 1, "b,q"},
      // Next and Prior stop at the ends; RecNo clamps.
      {"a,b", "L; N; N", "b", 'B', 2, 2, "a,b"},
      {"a,b", "F; R; R", "a", 'B', 2, 1, "a,b"},
      {"a,b,c", "#0", "a", 'B', 3, 1, "a,b,c"},
      {"a,b,c", "#99", "c", 'B', 3, 3, "a,b,c"},
      {"a,b,c", "#-5", "a", 'B', 3, 1, "a,b,c"},
      // Delete makes the following record current, or the previous one after the last.
      {"a,b,c", "#2; D", "c", 'B', 2, 2, "a,c"},
      {"a,b,c", "L; D", "b", 'B', 2, 2, "a,b"},
      {"a,b,c", "F; D", "b", 'B', 2, 1, "b,c"},
      {"a", "D", "", 'B', 0, 0, ""},
      {"a,b", "F; E; S z; D", "b", 'B', 1, 1, "b"},
      // Delete while inserting cancels the insertion.
      {"a,b", "F; A; S x; D", "a", 'B', 2, 1, "a,b"},
      {"", "A; D", "", 'B', 0, 0, ""},
      // Locate: first match becomes current; no match leaves the cursor; it posts first.
      {"a,b,c", "#3; ?a", "a", 'B', 3, 1, "a,b,c"},
      {"a,b,c", "#2; ?q", "b", 'B', 3, 2, "a,b,c"},
      {"a,b", "F; E; S c; ?b", "b", 'B', 2, 1, "b,c"},
      // Append while editing posts the edit first; Edit while inserting changes nothing.
      {"a,b", "F; E; S z; A", "", 'I', 2, 3, "b,z"},
      {"a", "A; E", "", 'I', 1, 2, "a"},
      // Empty names sort first.
      {"b,,a", "", "", 'B', 3, 1, ",a,b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " | " + c.ops);
    RecordStore store;
    CreateContactStore(store);
    std::stringstream names(c.start);
    std::string name;
    if (*c.start)
      while (std::getline(names, name, ',')) AddContact(store, name);
    if (*c.start && std::string(c.start).back() == ',') AddContact(store, "");
    store.First();
    RunOperations(store, c.ops);
    EXPECT_EQ(store.FieldByName(kFieldName).AsString(), c.current);
    EXPECT_EQ(StateLetter(store.GetState()), c.state);
    EXPECT_EQ(store.RecordCount(), c.count);
    EXPECT_EQ(store.RecNo(), c.recNo);
    EXPECT_EQ(Order(store), c.order);
  }
}

TEST(RecordStore, EngineErrorsKeepTheStore) {
  RecordStore store;
  CreateContactStore(store);
  EXPECT_EQ(MessageOf([&] { store.Delete(); }), "Cannot perform this operation on an empty dataset");
  EXPECT_EQ(MessageOf([&] { store.FieldByName(Gb(u8"年龄")); }), Gb(u8"Field '年龄' not found"));
  EXPECT_EQ(MessageOf([&] { store.Locate(Gb(u8"姓名;年龄"), {"a", "b"}); }), Gb(u8"Field '年龄' not found"));
  AddContact(store, "a");
  EXPECT_EQ(MessageOf([&] { store.FieldByName(kFieldName).SetAsString("x"); }),
            "Dataset not in edit or insert mode");
  store.Edit();
  EXPECT_NE(MessageOf([&] { store.FieldByName(kFieldBirthDate).SetAsString("1990-02-30"); }), "(no error)");
  EXPECT_EQ(StateLetter(store.GetState()), 'E');
  EXPECT_EQ(store.FieldByName(kFieldBirthDate).AsString(), "");
  store.Post();
  EXPECT_EQ(Order(store), "a");
  RecordStore closed;
  EXPECT_THROW(closed.First(), platform::Error);
}

TEST(RecordStore, EqualNamesKeepTheOrderTheyWereStored) {
  RecordStore store;
  CreateContactStore(store);
  const std::string zhang = Gb(u8"张三"), li = Gb(u8"李四");
  AddContact(store, zhang, "1");
  AddContact(store, li, "2");
  AddContact(store, zhang, "3");
  AddContact(store, zhang, "4");
  ASSERT_EQ(Order(store), li + "," + zhang + "," + zhang + "," + zhang);
  EXPECT_EQ(store.TextAt(1, 6), "1");
  EXPECT_EQ(store.TextAt(2, 6), "3");
  EXPECT_EQ(store.TextAt(3, 6), "4");
  ASSERT_TRUE(store.Locate(kFieldName, {zhang}));
  EXPECT_EQ(store.FieldByName(kFieldPhone).AsString(), "1");
  EXPECT_EQ(store.RecNo(), 2);
  // Editing another field leaves the record where it is; renaming to an equal name puts it last.
  store.Edit();
  store.FieldByName(kFieldPhone).SetAsString("1b");
  store.Post();
  EXPECT_EQ(store.RecNo(), 2);
  store.SetRecNo(1);
  store.Edit();
  store.FieldByName(kFieldName).SetAsString(zhang);
  store.Post();
  EXPECT_EQ(store.RecNo(), 4);
  EXPECT_EQ(store.FieldByName(kFieldPhone).AsString(), "2");
}

TEST(RecordStore, LocateByTheFieldListsTheProgramUses) {
  RecordStore store;
  CreateContactStore(store);
  const std::string a = Gb(u8"王五"), b = Gb(u8"赵六");
  AddContact(store, a, "111", Gb(u8"甲"));
  AddContact(store, a, "222", "");
  AddContact(store, a, "333", Gb(u8"乙"));
  AddContact(store, b, "", Gb(u8"甲"));
  store.SetRecNo(4);
  store.Edit();
  store.FieldByName(kFieldSeniorDirector).SetAsString(Gb(u8"老板"));
  store.Post();
  struct Case { std::string fields; std::vector<std::string> values; bool found; std::string phone; };
  const Case cases[] = {
      {kFieldName, {a}, true, "111"},
      {kFieldName, {Gb(u8"王")}, false, ""},            // whole value only
      {kFieldName + ";" + kFieldIntroducer, {a, Gb(u8"乙")}, true, "333"},
      {kFieldName + ";" + kFieldIntroducer, {a, ""}, true, "222"},  // empty text finds an unset value
      {kFieldName + ";" + kFieldIntroducer, {b, Gb(u8"乙")}, false, ""},
      {kFieldName + ";" + kFieldPhone, {a, "222"}, true, "222"},
      {kFieldName + ";" + kFieldPhone, {b, ""}, true, ""},
      {kFieldSeniorDirector, {Gb(u8"老板")}, true, ""},
      {kFieldSeniorDirector, {""}, true, "111"},
      {Gb(u8"高级主任"), {Gb(u8"老")}, false, ""},
      {"", {""}, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testsupport::Hex(c.fields));
    store.SetRecNo(2);
    const std::string before = store.FieldByName(kFieldPhone).AsString();
    bool found = false;
    const std::string error = MessageOf([&] { found = store.Locate(c.fields, c.values); });
    if (c.fields.empty()) {
      EXPECT_NE(error, "(no error)");
      continue;
    }
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(store.FieldByName(kFieldPhone).AsString(), c.found ? c.phone : before);
  }
  // Case-sensitive.
  RecordStore latin;
  CreateContactStore(latin);
  AddContact(latin, "Anna");
  EXPECT_FALSE(latin.Locate(kFieldName, {"anna"}));
  EXPECT_TRUE(latin.Locate(kFieldName, {"Anna"}));
}

TEST(RecordStore, StoreWithoutIndexKeepsFileOrder) {
  RecordStore store;
  store.CreateDataSet(ContactFields());
  for (const char* name : {"c", "a", "b", "a"}) AddContact(store, name, name);
  EXPECT_EQ(Order(store), "c,a,b,a");
  EXPECT_TRUE(store.Locate(kFieldName, {"a"}));
  EXPECT_EQ(store.RecNo(), 2);
  store.SetIndexFieldNames(kFieldName);
  EXPECT_EQ(Order(store), "a,a,b,c");
  EXPECT_EQ(store.RecNo(), 1);  // the current record moved with the sort
}

TEST(RecordStore, BookmarksReturnToTheRecord) {
  RecordStore store;
  CreateContactStore(store);
  for (const char* name : {"b", "d", "f"}) AddContact(store, name);
  ASSERT_TRUE(store.Locate(kFieldName, {"d"}));
  const RecordStore::Bookmark mark = store.GetBookmark();
  AddContact(store, "a");  // shifts every position
  AddContact(store, "c");
  store.Last();
  store.GotoBookmark(mark);
  EXPECT_EQ(store.FieldByName(kFieldName).AsString(), "d");
  EXPECT_EQ(store.RecNo(), 4);
  store.Delete();
  EXPECT_FALSE(store.BookmarkValid(mark));
  EXPECT_THROW(store.GotoBookmark(mark), platform::Error);
}

namespace {

// A stand-in for a data-aware editor: holds typed text and hands it in when asked.
class FakeEditor : public RecordStoreObserver {
 public:
  FakeEditor(RecordStore& store, std::string field) : store_(store), field_(std::move(field)) {
    store_.AddObserver(this);
  }
  ~FakeEditor() override { store_.RemoveObserver(this); }
  void Type(const std::string& text) {
    store_.Edit();
    pending_ = text;
  }
  void DataSetChanged() override { log += "D"; }
  void RecordChanged() override { log += "R"; }
  void Scrolled() override { log += "S"; }
  void StateChanged() override { log += "T"; }
  void HandInPendingText() override {
    log += "H";
    if (pending_) {
      const std::string text = *pending_;
      pending_.reset();
      store_.FieldByName(field_).SetAsString(text);
    }
  }
  std::string log;

 private:
  RecordStore& store_;
  std::string field_;
  std::optional<std::string> pending_;
};

}  // namespace

TEST(RecordStore, NavigationTakesPendingTextFromTheControls) {
  RecordStore store;
  CreateContactStore(store);
  AddContact(store, "a");
  AddContact(store, "b");
  store.First();
  FakeEditor phone(store, kFieldPhone);
  phone.Type("555");  // typed, not yet handed in: the store is not modified yet
  EXPECT_FALSE(store.Modified());
  store.Next();
  EXPECT_EQ(store.TextAt(0, 6), "555");
  EXPECT_EQ(store.FieldByName(kFieldName).AsString(), "b");

  // Typed text also reaches the record on an explicit Post and on a save.
  phone.Type("666");
  store.Post();
  EXPECT_EQ(store.TextAt(1, 6), "666");
  phone.Type("777");
  store.SaveToBytes();
  EXPECT_EQ(store.TextAt(1, 6), "777");
}

TEST(RecordStore, NotificationsAndSuspension) {
  RecordStore store;
  CreateContactStore(store);
  AddContact(store, "a");
  AddContact(store, "b");
  store.First();
  FakeEditor editor(store, kFieldPhone);
  store.Next();
  EXPECT_EQ(editor.log, "S");
  editor.log.clear();
  store.Edit();
  EXPECT_EQ(editor.log, "T");
  editor.log.clear();
  store.FieldByName(kFieldPhone).SetAsString("1");
  EXPECT_EQ(editor.log, "R");
  editor.log.clear();
  store.Post();
  EXPECT_EQ(editor.log, "HTD");

  // Suspended: nothing but the hand-in, then one redraw when the outermost suspension ends.
  editor.log.clear();
  {
    ControlsDisabledScope outer(store);
    {
      ControlsDisabledScope inner(store);
      store.First();
      store.Edit();
      store.FieldByName(kFieldPhone).SetAsString("2");
      store.Next();
    }
    EXPECT_TRUE(store.ControlsDisabled());
    EXPECT_EQ(editor.log, "H");
  }
  EXPECT_FALSE(store.ControlsDisabled());
  EXPECT_EQ(editor.log, "HD");

  // An error in the middle of a scan does not leave the controls suspended.
  try {
    ControlsDisabledScope scope(store);
    store.FieldByName("nope");
  } catch (const platform::Error&) {
  }
  EXPECT_FALSE(store.ControlsDisabled());
  store.EnableControls();  // one too many is harmless
  EXPECT_FALSE(store.ControlsDisabled());
}

TEST(RecordStore, FieldsInOrderAndAsText) {
  RecordStore store;
  CreateContactStore(store);
  ASSERT_EQ(store.FieldCount(), 22u);
  const std::vector<std::string> names = store.FieldNames();
  EXPECT_EQ(names.front(), kFieldName);
  EXPECT_EQ(names[4], kFieldBirthDate);
  EXPECT_EQ(names[15], kFieldSeniorDirector);
  EXPECT_EQ(names.back(), kFieldRemarks);
  EXPECT_EQ(store.FieldName(20), kFieldFollowUp);
  EXPECT_EQ(store.Fields(0).Size(), 30);
  EXPECT_EQ(store.FieldByName(kFieldInUse).Size(), 100);
  // An empty store reads every field as empty text.
  EXPECT_EQ(store.FieldByName(kFieldRemarks).AsString(), "");

  store.Append();
  store.FieldByName(kFieldBirthDate).SetAsString("1990/1/2");
  store.FieldByName(kFieldSpouseBirthDate).SetAsString("1991-03-04 05:06");
  store.FieldByName(kFieldSex).SetAsString(Gb(u8"男人"));  // 4 bytes: fits
  store.FieldByName(kFieldMarried).SetAsString(Gb(u8"是的吧"));  // cut to 4 bytes
  store.Post();
  EXPECT_EQ(store.FieldByName(kFieldBirthDate).AsString(), "1990-01-02");
  EXPECT_EQ(store.FieldByName(kFieldSpouseBirthDate).AsString(), "1991-03-04 05:06:00");
  EXPECT_EQ(store.FieldByName(kFieldSex).AsString(), Gb(u8"男人"));
  EXPECT_EQ(store.FieldByName(kFieldMarried).AsString(), Gb(u8"是的"));
  store.Edit();
  store.FieldByName(kFieldBirthDate).SetAsString("");
  store.Post();
  EXPECT_TRUE(store.FieldByName(kFieldBirthDate).IsNull());
}

namespace {

void FillEveryContactField(RecordStore& store, const std::string& name, int n) {
  store.Append();
  for (size_t f = 0; f < store.FieldCount(); ++f) {
    const FieldDef& def = store.FieldDefs()[f];
    std::string text;
    if (def.type == FieldType::DateTime)
      text = "19" + std::to_string(50 + n % 50) + "-0" + std::to_string(1 + n % 9) + "-1" + std::to_string(n % 9) +
             (n % 2 ? " 08:30:00" : "");
    else if (def.type == FieldType::Memo)
      text = Gb(u8"第一行\r\n第二行，") + std::to_string(n) + "\r\n" + std::string(static_cast<size_t>(n) * 300, 'x');
    else
      text = f == 0 ? name : Gb(u8"值") + std::to_string(n);
    if (f != 0 && (n + static_cast<int>(f)) % 7 == 3) continue;  // leave some unset
    store.Fields(f).SetAsString(text);
  }
  store.Post();
}

std::vector<std::vector<std::string>> Texts(const RecordStore& store) {
  std::vector<std::vector<std::string>> all;
  for (size_t r = 0; r < static_cast<size_t>(store.RecordCount()); ++r) {
    std::vector<std::string> row;
    for (size_t f = 0; f < store.FieldCount(); ++f)
      row.push_back(store.IsSetAt(r, f) ? store.TextAt(r, f) : std::string("<unset>"));
    all.push_back(row);
  }
  return all;
}

}  // namespace

TEST(RecordStore, ContactFilesRoundTrip) {
  testsupport::TempDir dir;
  const std::string path = dir.File(Gb(u8"通讯录.cds"));
  RecordStore store;
  CreateContactStore(store);
  const std::string fifteen = Gb(u8"一二三四五六七八九十甲乙丙丁戊");
  FillEveryContactField(store, fifteen, 1);
  FillEveryContactField(store, fifteen + Gb(u8"己"), 2);  // cut to the same 15 characters
  FillEveryContactField(store, Gb(u8"张三"), 3);
  FillEveryContactField(store, Gb(u8"张三"), 4);
  FillEveryContactField(store, "", 5);
  store.Append();  // a record with nothing set
  store.Post();
  store.SaveToFile(path);

  RecordStore again;
  again.SetIndexFieldNames(kFieldName);
  again.LoadFromFile(path);
  EXPECT_EQ(Texts(again), Texts(store));
  EXPECT_EQ(again.SaveToBytes(), testsupport::ReadBytes(path));
  EXPECT_EQ(again.TextAt(2, 0), fifteen);
  EXPECT_EQ(again.TextAt(3, 0), fifteen);
}

TEST(RecordStore, ClosingWritesUnsavedChangesToItsFile) {
  testsupport::TempDir dir;
  const std::string data = dir.File(Gb(u8"数据.cds"));
  const std::string other = dir.File("other.cds");
  testsupport::WriteBytes(data, EmptyContactPacket());
  {
    RecordStore store;
    CreateContactStore(store);
    AddContact(store, "x");
    store.SaveToFile(other);
  }
  RecordStore store;
  store.SetIndexFieldNames(kFieldName);
  store.SetFileName(data);
  store.LoadFromFile(data);

  // Nothing changed: closing writes nothing.
  testsupport::WriteBytes(data, "not touched");
  store.Close();
  EXPECT_EQ(testsupport::ReadBytes(data), "not touched");

  // Changes are written before another file replaces the records.
  testsupport::WriteBytes(data, EmptyContactPacket());
  store.LoadFromFile(data);
  AddContact(store, "a");
  store.LoadFromFile(other);
  EXPECT_EQ(Order(store), "x");
  RecordStore check;
  check.LoadFromFile(data);
  EXPECT_EQ(Order(check), "a");

  // Reloading the bound file itself loads what closing wrote there, including an open edit.
  store.LoadFromFile(data);
  store.Append();
  store.FieldByName(kFieldName).SetAsString("b");
  store.LoadFromFile(data);
  EXPECT_EQ(Order(store), "a,b");

  // Text still held by a control is part of what closing writes, and of what reloading reads.
  store.SaveToFile(data);
  {
    FakeEditor phone(store, kFieldPhone);
    store.First();
    phone.Type("123");
    store.LoadFromFile(data);
  }
  EXPECT_EQ(store.TextAt(0, 6), "123");

  // Saving to the bound file clears the changes; the destructor writes what is left.
  AddContact(store, "c");
  store.SaveToFile(data);
  EXPECT_FALSE(store.HasUnsavedChanges());
  {
    RecordStore scoped;
    scoped.SetFileName(data);
    scoped.LoadFromFile(data);
    scoped.First();
    scoped.Delete();
  }
  check.LoadFromFile(data);
  EXPECT_EQ(Order(check), "b,c");
}

TEST(RecordStore, LeavingTheRecordsToTheProcessEndLosesNothingUnwritten) {
  // At the end of the program the records of a store with nothing left to write are not freed
  // one by one; a store that still holds changes (posted, open, or typed into a control) keeps
  // them, and they reach its file when it closes.
  testsupport::TempDir dir;
  const std::string data = dir.File("data.cds");
  struct Case {
    const char* what;
    std::function<void(RecordStore&, FakeEditor&)> change;
    bool leftOpen;
    const char* written;  // the records in the file after the store is gone
  } cases[] = {
      {"nothing changed", [](RecordStore&, FakeEditor&) {}, false, "a,b"},
      {"a posted record", [](RecordStore& s, FakeEditor&) { AddContact(s, "c"); }, true, "a,b,c"},
      {"an open record",
       [](RecordStore& s, FakeEditor&) {
         s.Append();
         s.FieldByName(kFieldName).SetAsString("c");
       },
       true, "a,b,c"},
      {"text typed into a control", [](RecordStore&, FakeEditor& name) { name.Type("d"); }, true, "b,d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      RecordStore source;
      CreateContactStore(source);
      AddContact(source, "a");
      AddContact(source, "b");
      source.SaveToFile(data);
    }
    {
      RecordStore store;
      store.SetIndexFieldNames(kFieldName);
      store.SetFileName(data);
      store.LoadFromFile(data);
      FakeEditor name(store, kFieldName);
      store.First();
      c.change(store, name);
      store.CloseLeavingRecordsToProcessEnd();
      EXPECT_EQ(store.Active(), c.leftOpen);
      if (!c.leftOpen) {
        // Closed as any store closes: it can be loaded again.
        store.LoadFromFile(data);
        EXPECT_EQ(Order(store), "a,b");
      }
    }
    RecordStore check;
    check.LoadFromFile(data);
    EXPECT_EQ(Order(check), c.written);
  }
}

TEST(RecordStore, FailedWritesLeaveFilesAndRecords) {
  testsupport::TempDir dir;
  const std::string missing = dir.File(Gb(u8"没有的目录/数据.cds"));
  RecordStore store;
  CreateContactStore(store);
  AddContact(store, "a");
  const std::string message = MessageOf([&] { store.SaveToFile(missing); });
  EXPECT_NE(message.find(missing), std::string::npos) << message;
  EXPECT_FALSE(platform::FileExists(missing));

  // Closing cannot write its file: the store stays open with its records.
  store.SetFileName(missing);
  EXPECT_THROW(store.Close(), platform::Error);
  EXPECT_TRUE(store.Active());
  EXPECT_EQ(Order(store), "a");
  EXPECT_TRUE(store.HasUnsavedChanges());
  store.SetFileName("");
}

TEST(RecordStore, UnreadableFilesLeaveTheStoreAsItWas) {
  testsupport::TempDir dir;
  const std::string broken = dir.File(Gb(u8"坏.cds"));
  std::string bytes = EmptyContactPacket();
  bytes.resize(300);
  testsupport::WriteBytes(broken, bytes);
  RecordStore store;
  CreateContactStore(store);
  AddContact(store, "a");
  for (const std::string& path : {broken, dir.File("absent.cds")}) {
    const std::string message = MessageOf([&] { store.LoadFromFile(path); });
    EXPECT_NE(message.find(path), std::string::npos) << message;
    EXPECT_TRUE(store.Active());
    EXPECT_EQ(Order(store), "a");
  }
}

TEST(RecordStore, AFileWithoutTheIndexFieldLeavesTheStoreAsItWas) {
  testsupport::TempDir dir;
  const std::string foreign = dir.File("foreign.cds");
  {
    RecordStore other;
    other.CreateDataSet({MakeStringField("x", 10)});
    other.Append();
    other.Fields(0).SetAsString("1");
    other.Post();
    other.SaveToFile(foreign);
  }
  RecordStore store;
  CreateContactStore(store);
  AddContact(store, "a");
  EXPECT_EQ(MessageOf([&] { store.LoadFromFile(foreign); }), Gb(u8"Field '姓名' not found"));
  EXPECT_EQ(MessageOf([&] { store.LoadFromBytes(testsupport::ReadBytes(foreign), "f"); }),
            Gb(u8"Field '姓名' not found"));
  EXPECT_TRUE(store.Active());
  EXPECT_EQ(Order(store), "a");
}

TEST(RecordStore, EmptyDataSetKeepsTheFields) {
  RecordStore store;
  CreateContactStore(store);
  AddContact(store, "a");
  AddContact(store, "b");
  store.EmptyDataSet();
  EXPECT_EQ(store.RecordCount(), 0);
  EXPECT_EQ(store.FieldCount(), 22u);
  EXPECT_EQ(store.RecNo(), 0);
  EXPECT_TRUE(store.HasUnsavedChanges());
  AddContact(store, "c");
  EXPECT_EQ(Order(store), "c");
}

namespace {

// Every record's short key, as the store hands it out from beside the order, is its index field's
// value, and it is handed out exactly when that value is at most eight bytes.
void ExpectShortKeysAgree(const RecordStore& store, size_t keyField) {
  std::array<char, 8> buffer{};
  for (size_t row = 0; row < static_cast<size_t>(store.RecordCount()); ++row) {
    const std::string value(store.TextViewAt(row, keyField));
    const std::optional<std::string_view> key = store.ShortKeyAt(row, buffer);
    ASSERT_EQ(key.has_value(), value.size() <= 8) << "row " << row << ": " << value;
    if (key) {
      EXPECT_EQ(std::string(*key), value) << "row " << row;
    }
  }
}

}  // namespace

TEST(RecordStoreOrder, ShortKeysFollowEveryChangeOfTheRecords) {
  RecordStore store;
  CreateContactStore(store);
  const size_t name = *store.FindField(kFieldName);
  const auto rename = [&](const std::string& from, const std::string& to) {
    ASSERT_TRUE(store.Locate(kFieldName, {from}));
    store.Edit();
    store.FieldByName(kFieldName).SetAsString(to);
    store.Post();
  };
  struct Step {
    const char* what;
    std::function<void()> change;
  };
  const Step steps[] = {
      {"added one by one, of every length around eight bytes",
       [&] {
         for (const char* n : {"", "a", "abcdefg", "abcdefgh", "abcdefghi", "\xd5\xc5\xc8\xfd", "zzzzzzzzzzzz"})
           AddContact(store, n);
       }},
      {"a name made longer than eight bytes", [&] { rename("abcdefgh", "abcdefgh-long"); }},
      {"a long name made short", [&] { rename("zzzzzzzzzzzz", "zz"); }},
      {"a record deleted and its slot taken by a new one",
       [&] {
         ASSERT_TRUE(store.Locate(kFieldName, {"a"}));
         store.Delete();
         AddContact(store, "bbbbbbbbbbbbbbbb");
         AddContact(store, "b");
       }},
      {"records inserted from another store",
       [&] {
         RecordStore other;
         CreateContactStore(other);
         for (const char* n : {"c", "cccccccccc", "a"}) AddContact(other, n);
         store.InsertRecordsFrom(other);
       }},
      {"the index taken away and given back", [&] {
         store.SetIndexFieldNames("");
         store.SetIndexFieldNames(kFieldName);
       }},
      {"loaded from its own bytes", [&] { store.LoadFromBytes(store.SaveToBytes(), "packet"); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    ExpectShortKeysAgree(store, name);
  }
  // Without an index there is no short key to hand out.
  store.SetIndexFieldNames("");
  std::array<char, 8> buffer{};
  EXPECT_FALSE(store.ShortKeyAt(0, buffer).has_value());
}

TEST(RecordStoreOrder, LoadingSortsByWholeKeysWhateverTheirFirstEightBytes) {
  // Keys that share their first eight bytes, are shorter or longer than eight, carry zero bytes
  // or high bytes, and repeat: the order is that of the whole keys as bytes, equal keys in the
  // order of the file, whether the file comes sorted or not.
  std::vector<std::string> keys = {"", "a", std::string("a\0", 2), std::string("a\0b", 3), "ab", "abcdefg", "abcdefgh",
                                   "abcdefghi", "abcdefgha", "abcdefgh\xff", "abcdefg\xff", "\xd5\xc5\xc8\xfd",
                                   "\xd5\xc5\xc8\xfd\xb7\xe1", "\xd5\xc5", "zzzzzzzzzzzz", "zzzzzzzzzzz"};
  std::mt19937 rng(11);
  std::vector<std::string> file;
  for (int i = 0; i < 400; ++i) file.push_back(keys[rng() % keys.size()]);
  RecordStore unordered;
  unordered.CreateDataSet({MakeStringField("k", 30), MakeStringField("n", 10)});
  for (size_t i = 0; i < file.size(); ++i) unordered.AppendRecordFromTexts({file[i], std::to_string(i)});
  const std::string packet = unordered.SaveToBytes();

  std::vector<size_t> expected(file.size());
  std::iota(expected.begin(), expected.end(), size_t{0});
  // Trailing zero bytes of a string do not reach the file.
  auto stored = [&](size_t i) {
    std::string k = file[i];
    while (!k.empty() && k.back() == '\0') k.pop_back();
    return k;
  };
  std::stable_sort(expected.begin(), expected.end(), [&](size_t a, size_t b) { return stored(a) < stored(b); });

  // From bytes the keys are read from the records once loaded; from a file, as the rows are read.
  testsupport::TempDir dir;
  for (const bool fromFile : {false, true}) {
    SCOPED_TRACE(fromFile ? "from a file" : "from bytes");
    const auto load = [&](RecordStore& store, const std::string& bytes) {
      store.SetIndexFieldNames(fromFile ? "K" : "k");  // the index field's name is taken case aside
      if (!fromFile) return store.LoadFromBytes(bytes, "packet");
      const std::string path = dir.File("packet.cds");
      testsupport::WriteBytes(path, bytes);
      store.LoadFromFile(path);
    };
    RecordStore store;
    load(store, packet);
    std::vector<size_t> got;
    for (size_t r = 0; r < file.size(); ++r) got.push_back(std::stoul(store.TextAt(r, 1)));
    EXPECT_EQ(got, expected);
    ExpectShortKeysAgree(store, 0);
    // Loaded again from its own, ordered, file: the same order, and Locate finds every key.
    RecordStore again;
    load(again, store.SaveToBytes());
    EXPECT_EQ(again.SaveToBytes(), store.SaveToBytes());
    for (size_t i = 0; i < file.size(); ++i) {
      ASSERT_TRUE(again.Locate("k", {stored(i)})) << i;
      EXPECT_EQ(again.FieldByName("k").AsString(), stored(i));
    }
  }
}

// After its first look at every record, the purge of empty records looks only at the records
// posted since. Whatever way a record became empty, the next purge must still find it.
TEST(RecordStore, PurgeAfterTheFirstLooksAtWhatChangedAndMissesNoEmptyRecord) {
  const auto emptiesIn = [](const RecordStore& store) {
    int empties = 0;
    for (size_t row = 0; row < static_cast<size_t>(store.RecordCount()); ++row) empties += IsEmptyRecord(store, row);
    return empties;
  };
  const auto post = [](RecordStore& store, const std::string& name, const std::string& address) {
    store.Append();
    store.FieldByName(kFieldName).SetAsString(name);
    store.FieldByName(kFieldAddress).SetAsString(address);
    store.Post();
  };
  RecordStore store;
  CreateContactStore(store);
  for (int i = 0; i < 50; ++i) post(store, i % 10 == 0 ? "" : "p" + std::to_string(i), "x");
  struct Step {
    const char* what;
    std::function<void(RecordStore&)> change;
    int removed;
  };
  const Step steps[] = {
      {"the first purge looks at every record", [](RecordStore&) {}, 5},
      {"nothing posted since", [](RecordStore&) {}, 0},
      {"a new empty record", [&](RecordStore& s) { post(s, " ", Gb(u8"北京")); }, 1},
      {"a person's name blanked",
       [](RecordStore& s) {
         ASSERT_TRUE(s.Locate(kFieldName, {"p7"}));
         s.Edit();
         s.FieldByName(kFieldName).SetAsString("");
         s.Post();
       },
       1},
      {"an empty record left open for editing",
       [](RecordStore& s) {
         s.Append();
         s.FieldByName(kFieldAddress).SetAsString("y");
       },
       1},
      {"records added as texts",
       [](RecordStore& s) {
         std::vector<std::string> texts(s.FieldCount());
         s.AppendRecordFromTexts(texts);
         texts[*s.FindField(kFieldName)] = "q";
         s.AppendRecordFromTexts(texts);
       },
       1},
      {"more records posted than are tracked one by one",
       [&](RecordStore& s) {
         for (int i = 0; i < 100; ++i) post(s, i % 2 ? "" : "r" + std::to_string(i), "z");
       },
       50},
      {"records joined in bulk",
       [&](RecordStore& s) {
         RecordStore more;
         CreateContactStore(more);
         post(more, "", "a");
         post(more, "s", "b");
         s.InsertRecordsFrom(more);
       },
       1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change(store);
    store.CheckBrowseMode();
    const int before = store.RecordCount();
    PurgeEmptyRecords(store);
    EXPECT_EQ(before - store.RecordCount(), step.removed);
    EXPECT_EQ(emptiesIn(store), 0);
  }
}

// A record whose name changes moves to its new place in one pass over the records between: the
// order must stay what erasing and inserting it gives (after every record with the same name),
// and the lookups by name must find what the order holds.
TEST(RecordStore, ARenamedRecordMovesToWhereItsNameSortsAmongEqualNames) {
  RecordStore store;
  CreateContactStore(store);
  std::vector<std::pair<std::string, std::string>> expected;  // name and tag, in record order
  const std::vector<std::string> names = {"", "a", "b", "b", "c", Gb(u8"张"), Gb(u8"张三"), "zz"};
  std::mt19937 random(7);
  const auto place = [&](const std::pair<std::string, std::string>& record) {
    const auto at = std::upper_bound(expected.begin(), expected.end(), record,
                                     [](const auto& a, const auto& b) { return a.first < b.first; });
    expected.insert(at, record);
  };
  for (int i = 0; i < 40; ++i) {
    const std::pair<std::string, std::string> record{names[random() % names.size()], std::to_string(i)};
    store.Append();
    store.FieldByName(kFieldName).SetAsString(record.first);
    store.FieldByName(kFieldPhone).SetAsString(record.second);
    store.Post();
    place(record);
  }
  for (int step = 0; step < 300; ++step) {
    const size_t row = random() % expected.size();
    const std::string name = names[random() % names.size()];
    store.SetRecNo(static_cast<int>(row) + 1);
    store.Edit();
    store.FieldByName(kFieldName).SetAsString(name);
    store.Post();
    std::pair<std::string, std::string> record = expected[row];
    expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(row));
    if (record.first == name) {
      expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(row), record);  // stays put
    } else {
      record.first = name;
      place(record);
    }
    ASSERT_EQ(store.FieldByName(kFieldPhone).AsString(), record.second) << "the renamed record stays current";
    std::vector<std::pair<std::string, std::string>> actual;
    for (size_t r = 0; r < expected.size(); ++r)
      actual.emplace_back(store.TextAt(r, *store.FindField(kFieldName)), store.TextAt(r, *store.FindField(kFieldPhone)));
    ASSERT_EQ(actual, expected) << "step " << step;
  }
  for (const std::string& name : names) {
    const auto first = std::find_if(expected.begin(), expected.end(), [&](const auto& r) { return r.first == name; });
    if (first == expected.end()) continue;
    ASSERT_TRUE(store.Locate(kFieldName, {name}));
    EXPECT_EQ(store.FieldByName(kFieldPhone).AsString(), first->second);
  }
}

// Records are added, renamed, deleted and removed or joined in bulk in any mix: the order, the
// written packet, bookmarks and the records posted since the purge last looked must all follow.
// Deleting frees a record's place for the next one added, and the bulk changes lay every record
// out again, so each of these paths is exercised against a plain list of what the order must be.
TEST(RecordStore, RecordsStayInOrderThroughAnyMixOfChanges) {
  RecordStore store;
  CreateContactStore(store);
  const size_t nameField = *store.FindField(kFieldName);
  const size_t tagField = *store.FindField(kFieldPhone);
  std::vector<std::pair<std::string, std::string>> expected;  // name and tag, in record order
  const std::vector<std::string> names = {"", "a", "b", "b", "c", Gb(u8"张"), Gb(u8"张三"), "zz"};
  std::mt19937 random(11);
  int nextTag = 0;
  const auto place = [&](const std::pair<std::string, std::string>& record) {
    const auto at = std::upper_bound(expected.begin(), expected.end(), record,
                                     [](const auto& a, const auto& b) { return a.first < b.first; });
    expected.insert(at, record);
  };
  const auto rowOfTag = [&](const std::string& tag) {
    for (size_t r = 0; r < static_cast<size_t>(store.RecordCount()); ++r)
      if (store.TextAt(r, tagField) == tag) return static_cast<int>(r);
    return -1;
  };
  std::vector<std::pair<RecordStore::Bookmark, std::string>> bookmarks;  // and the tag marked
  std::vector<std::string> postedSince;                                   // tags posted since looked at
  // Posts a new record with a drawn name and the next tag into target; returns its tag.
  const auto postNew = [&](RecordStore& target) {
    const std::pair<std::string, std::string> record{names[random() % names.size()], std::to_string(nextTag++)};
    target.Append();
    target.FieldByName(kFieldName).SetAsString(record.first);
    target.FieldByName(kFieldPhone).SetAsString(record.second);
    target.Post();
    place(record);
    return record.second;
  };
  store.MarkAllLookedAt();
  for (int step = 0; step < 600; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    const auto what = random() % 10;
    if (what < 4 || expected.empty()) {  // add
      postedSince.push_back(postNew(store));
    } else if (what < 6) {  // rename
      const size_t row = random() % expected.size();
      store.SetRecNo(static_cast<int>(row) + 1);
      store.Edit();
      store.FieldByName(kFieldName).SetAsString(names[random() % names.size()]);
      store.Post();
      std::pair<std::string, std::string> record = expected[row];
      expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(row));
      const std::string name = store.TextAt(static_cast<size_t>(store.RecNo() - 1), nameField);
      if (record.first == name) {
        expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(row), record);
      } else {
        record.first = name;
        place(record);
      }
      postedSince.push_back(record.second);
    } else if (what < 8) {  // delete one
      const size_t row = random() % expected.size();
      store.SetRecNo(static_cast<int>(row) + 1);
      store.Delete();
      expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(row));
    } else if (what == 8) {  // bulk: every record whose tag ends in the drawn digit goes
      const char digit = static_cast<char>('0' + random() % 10);
      store.DeleteRecordsWhere([&](size_t row) { return store.TextAt(row, tagField).back() == digit; });
      std::erase_if(expected, [&](const auto& r) { return r.second.back() == digit; });
    } else {  // bulk: a few records joined
      RecordStore more;
      CreateContactStore(more);
      for (int k = 0; k < 3; ++k) postNew(more);
      store.InsertRecordsFrom(more);
    }
    std::vector<std::pair<std::string, std::string>> actual;
    for (size_t r = 0; r < static_cast<size_t>(store.RecordCount()); ++r)
      actual.emplace_back(store.TextAt(r, nameField), store.TextAt(r, tagField));
    ASSERT_EQ(actual, expected);

    // Bookmarks lead back to their record while it exists.
    if (store.RecordCount() > 0 && step % 7 == 0) {
      store.SetRecNo(static_cast<int>(random() % expected.size()) + 1);
      bookmarks.emplace_back(store.GetBookmark(), store.FieldByName(kFieldPhone).AsString());
    }
    for (const auto& [bookmark, tag] : bookmarks) {
      const bool exists = rowOfTag(tag) >= 0;
      ASSERT_EQ(store.BookmarkValid(bookmark), exists) << tag;
      if (!exists) continue;
      store.GotoBookmark(bookmark);
      ASSERT_EQ(store.FieldByName(kFieldPhone).AsString(), tag);
    }

    // What the purge would look at holds every record posted since that still exists.
    if (const auto rows = store.RowsPostedSinceLookedAt()) {
      for (const std::string& tag : postedSince) {
        const int row = rowOfTag(tag);
        if (row >= 0) {
          ASSERT_TRUE(std::binary_search(rows->begin(), rows->end(), static_cast<size_t>(row))) << tag;
        }
      }
    }
    if (step % 50 == 0) {
      store.MarkAllLookedAt();
      postedSince.clear();
    }
  }
  // The packet holds the records in their order.
  RecordStore reloaded;
  reloaded.SetIndexFieldNames(kFieldName);
  reloaded.LoadFromBytes(store.SaveToBytes(), "x");
  std::vector<std::pair<std::string, std::string>> written;
  for (size_t r = 0; r < static_cast<size_t>(reloaded.RecordCount()); ++r)
    written.emplace_back(reloaded.TextAt(r, nameField), reloaded.TextAt(r, tagField));
  EXPECT_EQ(written, expected);
}

// The order keeps room at both ends and moves the nearer side: whatever the mix of insertions
// and removals, at the top, the bottom or between, it must hold what a plain list holds.
TEST(RowOrder, HoldsWhatAPlainListHolds) {
  std::mt19937 random(5);
  for (const size_t start : {size_t{0}, size_t{3}, size_t{200}}) {
    SCOPED_TRACE("starting with " + std::to_string(start));
    RowOrder order;
    order.Assign(start);
    std::vector<uint32_t> expected(start);
    std::iota(expected.begin(), expected.end(), uint32_t{0});
    uint32_t next = static_cast<uint32_t>(start);
    for (int step = 0; step < 3000; ++step) {
      const auto where = random() % 4;
      const size_t n = expected.size();
      // A quarter of the steps at the top, a quarter at the bottom, the rest anywhere.
      const size_t row = where == 0 ? 0 : where == 1 ? n : random() % (n + 1);
      if (random() % 3 != 0 || n == 0) {
        order.Insert(row, next);
        expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(row), next++);
      } else {
        const size_t at = std::min(row, n - 1);
        order.Erase(at);
        expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(at));
      }
      ASSERT_EQ(std::vector<uint32_t>(order.begin(), order.end()), expected) << "step " << step;
    }
    EXPECT_THROW(order.at(order.size()), std::out_of_range);
  }
}
