// The sample packets written by the old engine, read through the real reader and compared value
// by value with the XML twins the engine wrote from the same tables.

#include <gtest/gtest.h>

#include <QFile>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "datadump.h"
#include "datapacket.h"
#include "recordstore.h"
#include "testsupport.h"

using namespace data;

namespace {

// One FIELD element of the XML twin: its attrname, fieldtype and SUBTYPE attributes, each empty
// when the attribute is absent.
struct XmlField {
  QString name, type, subtype;
};

// The twin's fields in document order, and each ROW's attributes; a field missing from a row's
// attributes stands for a value that is not set.
struct XmlTable {
  std::vector<XmlField> fields;
  std::vector<QXmlStreamAttributes> rows;
};

// Reads the whole twin in one pass and keeps only FIELD and ROW start elements, wherever they
// nest; every other element and all text are skipped.
XmlTable ReadXml(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot open " + path.toStdString());
  QXmlStreamReader xml(&file);
  XmlTable table;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const QXmlStreamAttributes a = xml.attributes();
    if (xml.name() == u"FIELD")
      table.fields.push_back({a.value(QStringLiteral("attrname")).toString(), a.value(QStringLiteral("fieldtype")).toString(),
                              a.value(QStringLiteral("SUBTYPE")).toString()});
    else if (xml.name() == u"ROW")
      table.rows.push_back(a);
  }
  // A parse error makes atEnd() true and ends the loop early, so the error is checked here, after
  // the loop, rather than inside it.
  if (xml.hasError()) throw std::runtime_error("bad XML in " + path.toStdString());
  return table;
}

// The XML's date-time forms (19880412, 19880503T12:00:00000) in the store's text form.
QString XmlDateTimeAsText(const QString& x) {
  QString text = x.left(4) + "-" + x.mid(4, 2) + "-" + x.mid(6, 2);
  // Characters 9 to 16 hold the time after the 'T' and the rest hold the milliseconds; 19880412
  // stays 1988-04-12, and 19880503T12:00:00000 gives 1988-05-03 12:00:00.
  if (x.size() > 8) {
    const QString time = x.mid(9, 8);
    const QString ms = x.mid(17);
    if (time != "00:00:00" || ms.toInt() != 0) text += " " + time;
    // Milliseconds are appended as written, so 000 adds nothing but 050 would add .050 after the
    // time.
    if (ms.toInt() != 0) text += "." + ms;
  }
  return text;
}

}  // namespace

// Parameterised by the base name of one sample, which the .xml twin and the .cds packet share.
class Vectors : public ::testing::TestWithParam<const char*> {};

TEST_P(Vectors, MatchTheirXmlTwins) {
  const std::string dir = testsupport::TestDataDir();
  // Without the shared vectors the test is skipped, not failed.
  if (dir.empty()) GTEST_SKIP() << "the shared test vectors are not beside the checkout";
  const std::string base = dir + "/datapacket/" + GetParam();
  const XmlTable xml = ReadXml(publicfunction::ToQString(base + ".xml"));

  RecordStore store;  // no index: file order
  store.LoadFromFile(base + ".cds");
  // Assertions rather than expectations, because the loops below index the store's fields and rows
  // by the XML's counts.
  ASSERT_EQ(store.FieldCount(), xml.fields.size());
  ASSERT_EQ(static_cast<size_t>(store.RecordCount()), xml.rows.size());

  // The samples are in a Western code page.
  auto decode = [](const std::string& bytes) {
    // A new decoder for each call, so no decoding state carries from one value to the next.
    QStringDecoder cp1252("windows-1252");
    return QString(cp1252(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size()))));
  };
  for (size_t f = 0; f < xml.fields.size(); ++f) {
    const XmlField& x = xml.fields[f];
    // XML names cannot hold '/', which the twin writes as '_'.
    EXPECT_EQ(decode(store.FieldName(f)).replace('/', '_'), x.name);
    const FieldType t = store.FieldDefs()[f].type;
    // Any fieldtype not tested below maps to String; i2 and i4 both map to Integer, and bin.hex
    // splits on SUBTYPE: Text gives Memo, anything else Blob.
    FieldType expected = FieldType::String;
    if (x.type == "i2" || x.type == "i4") expected = FieldType::Integer;
    if (x.type == "r8") expected = FieldType::Float;
    if (x.type == "dateTime") expected = FieldType::DateTime;
    if (x.type == "boolean") expected = FieldType::Boolean;
    if (x.type == "bin.hex") expected = x.subtype == "Text" ? FieldType::Memo : FieldType::Blob;
    EXPECT_EQ(t, expected) << x.type.toStdString();
  }

  for (size_t r = 0; r < xml.rows.size(); ++r) {
    for (size_t f = 0; f < xml.fields.size(); ++f) {
      const XmlField& x = xml.fields[f];
      SCOPED_TRACE("row " + std::to_string(r + 1) + " field " + x.name.toStdString());
      const QXmlStreamAttributes& row = xml.rows[r];
      // A missing attribute is how the twin writes an unset value, so the store must report the
      // same field unset.
      if (!row.hasAttribute(x.name)) {
        EXPECT_FALSE(store.IsSetAt(r, f));
        continue;
      }
      // ASSERT, so a value the XML holds but the store lacks ends the test before TextAt reads it.
      ASSERT_TRUE(store.IsSetAt(r, f));
      const QString expected = row.value(x.name).toString();
      const std::string text = store.TextAt(r, f);
      if (x.type == "r8") {
        // The XML twin prints 15 significant digits; the file holds the exact double.
        const double value = std::strtod(text.c_str(), nullptr);
        // The tolerance is relative, so an expected 0 has to match exactly.
        EXPECT_NEAR(value, expected.toDouble(), std::abs(expected.toDouble()) * 1e-14) << text;
      } else if (x.type == "dateTime") {
        // The store's text is compared with the XML form rewritten by XmlDateTimeAsText.
        EXPECT_EQ(QString::fromLatin1(text), XmlDateTimeAsText(expected));
      } else if (x.type == "boolean") {
        // Only the store's text is uppercased, so the comparison relies on the twin writing its
        // booleans in upper case.
        EXPECT_EQ(QString::fromLatin1(text).toUpper(), expected);
      } else {
        // Strings and memos are compared after decoding through the code page.
        EXPECT_EQ(decode(text), expected);
      }
    }
  }

  // Written back and read again, every value is the same and the file's fields are kept.
  const std::string written = store.SaveToBytes();
  RecordStore again;
  // Loads the bytes just written from memory, without going through a file.
  again.LoadFromBytes(written, "written");
  ASSERT_EQ(again.RecordCount(), store.RecordCount());
  // Descriptors are compared field by field, over the first store's field count.
  for (size_t f = 0; f < store.FieldCount(); ++f)
    EXPECT_EQ(again.FieldDefs()[f].descriptor, store.FieldDefs()[f].descriptor);
  for (size_t r = 0; r < static_cast<size_t>(store.RecordCount()); ++r)
    for (size_t f = 0; f < store.FieldCount(); ++f) {
      EXPECT_EQ(again.IsSetAt(r, f), store.IsSetAt(r, f));
      EXPECT_EQ(again.TextAt(r, f), store.TextAt(r, f));
    }
  // A second save of the reread store must give the same bytes, so the writing is stable after one
  // round.
  EXPECT_EQ(again.SaveToBytes(), written);
}

// Dumps employee.cds as JSON lines with windows-1252 as the code page: first a header object that
// lists the fields, then one array of text values for each record.
TEST(DataDump, PrintsTheVectorsInTheirCodePage) {
  const std::string dir = testsupport::TestDataDir();
  if (dir.empty()) GTEST_SKIP() << "the shared test vectors are not beside the checkout";
  RecordStore store;
  store.LoadFromFile(dir + "/datapacket/employee.cds");
  std::ostringstream out;
  tools::DumpJsonLines(store, "windows-1252", out);
  std::istringstream lines(out.str());
  std::string first, second;
  std::getline(lines, first);
  std::getline(lines, second);
  EXPECT_EQ(first,
            R"({"fields":[{"name":"EmpNo","type":"integer","size":0},{"name":"LastName","type":"string","size":20},)"
            R"({"name":"FirstName","type":"string","size":15},{"name":"PhoneExt","type":"string","size":4},)"
            R"({"name":"HireDate","type":"datetime","size":0},{"name":"Salary","type":"float","size":0}]})");
  // Every value of the first record appears as a quoted string, integers and floats included.
  EXPECT_EQ(second, R"(["2","Nelson","Roberto","250","1988-12-28","40000"])");
  // Starts at 2 for the two lines already read; the total must equal one header line plus one line
  // for each record.
  size_t count = 2;
  for (std::string line; std::getline(lines, line);) ++count;
  EXPECT_EQ(count, static_cast<size_t>(store.RecordCount()) + 1);
}

// Each name is a sample under datapacket/ with both a .xml file and a .cds file.
INSTANTIATE_TEST_SUITE_P(DataPacket, Vectors,
                         ::testing::Values("employee", "orders", "custoly", "country", "industry", "vendors"));
