/*
 * Builds the print sheet as GB18030 text. PrintItems is a fixed table made on first use, and its
 * order gives both the meaning of each position in ticked and the order in which segments are
 * written. PrintLine reads one record row's fields through the store and formats each ticked item
 * by its Segment. PrintSheet finds each name's record and joins their lines, each one ended by CR
 * LF.
 */
#include "printsheet.h"

#include "contactschema.h"
#include "publicfunction.h"
#include "textrules.h"

namespace print {

using publicfunction::Gb;

const std::vector<PrintItem>& PrintItems() {
  // Built once, so the Gb conversions run only on the first call and every later call gets the
  // same vector.
  static const std::vector<PrintItem> items = {
      {"CheckBox2", Gb(u8"性别"), data::kFieldSex, Segment::Plain},
      {"CheckBox3", Gb(u8"配偶"), data::kFieldSpouse, Segment::Plain},
      {"CheckBox4", Gb(u8"类别"), data::kFieldCategory, Segment::UpperCase},
      {"CheckBox5", Gb(u8"生日"), data::kFieldBirthDate, Segment::Labelled},
      {"CheckBox6", Gb(u8"配偶生日"), data::kFieldSpouseBirthDate, Segment::Labelled},
      {"CheckBox7", Gb(u8"电话"), data::kFieldPhone, Segment::Labelled},
      {"CheckBox8", Gb(u8"住址"), data::kFieldAddress, Segment::Labelled},
      {"CheckBox9", Gb(u8"职业"), data::kFieldOccupation, Segment::Labelled},
      {"CheckBox11", Gb(u8"收入"), data::kFieldIncome, Segment::Labelled},
      {"CheckBox12", Gb(u8"婚否"), data::kFieldMarried, Segment::Labelled},
      {"CheckBox13", Gb(u8"学历"), data::kFieldEducation, Segment::Plain},
      {"CheckBox14", Gb(u8"爱好"), data::kFieldHobbies, Segment::Labelled},
      {"CheckBox15", Gb(u8"关系"), data::kFieldRelationship, Segment::Labelled},
      {"CheckBox16", Gb(u8"需求点"), data::kFieldNeeds, Segment::Labelled},
      {"CheckBox17", Gb(u8"准备销售"), data::kFieldPlannedSales, Segment::Labelled},
      {"CheckBox18", Gb(u8"已经使用"), data::kFieldInUse, Segment::Labelled},
      {"CheckBox19", Gb(u8"反馈"), data::kFieldFeedback, Segment::Labelled},
      {"CheckBox20", Gb(u8"跟进记录"), data::kFieldFollowUp, Segment::Labelled},
      {"CheckBox21", Gb(u8"备注"), data::kFieldRemarks, Segment::Labelled},
  };
  return items;
}

namespace {

std::string TextOf(const data::RecordStore& store, size_t row, const std::string& field) {
  const auto index = store.FindField(field);
  // A field the store does not have prints as empty text and does not fail.
  return index ? store.TextAt(row, *index) : std::string();
}

}  // namespace

std::string PrintLine(const data::RecordStore& store, size_t row, const std::vector<bool>& ticked) {
  std::string line = Gb(u8"●●") + TextOf(store, row, data::kFieldName) + " ";
  const std::vector<PrintItem>& items = PrintItems();
  for (size_t i = 0; i < items.size(); ++i) {
    // A ticked list shorter than the items leaves the rest unticked, and extra entries are
    // ignored.
    if (i >= ticked.size() || !ticked[i]) continue;
    const std::string value = TextOf(store, row, items[i].field);
    switch (items[i].segment) {
      case Segment::Plain:
        line += value + " ";
        break;
      case Segment::UpperCase:
        line += publicfunction::UpperCaseStandAloneAscii(value) + " ";
        break;
      case Segment::Labelled:
        // The label only before a value with something visible in it (the ASCII colon, always).
        if (!publicfunction::IsBlank(value)) line += items[i].field + ":";
        line += value + " ";
        break;
    }
  }
  return line;
}

std::string PrintSheet(const data::RecordStore& store, const std::vector<std::string>& names,
                       const std::vector<bool>& ticked) {
  std::string sheet;
  for (const std::string& name : names)
    if (const auto row = store.FindRecord(data::kFieldName, {name})) sheet += PrintLine(store, *row, ticked) + "\r\n";
  return sheet;
}

}  // namespace print
