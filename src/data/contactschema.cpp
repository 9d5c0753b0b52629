/*
 * Builds the contact schema once and uses it both to make an empty, "姓名"-indexed store and to
 * encode an empty data file packet.
 */
#include "contactschema.h"

#include "recordstore.h"

namespace data {

const std::vector<FieldDef>& ContactFields() {
  // The function-local static is built on the first call and shared afterwards; its 22 entries, in
  // this order, match kContactFieldCount.
  static const std::vector<FieldDef> fields = {
      MakeStringField(kFieldName, 30),
      MakeStringField(kFieldSex, 4),
      MakeStringField(kFieldSpouse, 30),
      MakeStringField(kFieldCategory, 10),
      MakeDateTimeField(kFieldBirthDate),
      MakeDateTimeField(kFieldSpouseBirthDate),
      MakeStringField(kFieldPhone, 50),
      MakeStringField(kFieldAddress, 50),
      MakeStringField(kFieldOccupation, 26),
      MakeStringField(kFieldIncome, 50),
      MakeStringField(kFieldMarried, 4),
      MakeStringField(kFieldEducation, 20),
      MakeStringField(kFieldHobbies, 40),
      MakeStringField(kFieldRelationship, 20),
      MakeStringField(kFieldIntroducer, 20),
      MakeStringField(kFieldSeniorDirector, 20),
      MakeStringField(kFieldNeeds, 50),
      MakeStringField(kFieldPlannedSales, 50),
      MakeStringField(kFieldInUse, 100),
      MakeMemoField(kFieldFeedback),
      MakeMemoField(kFieldFollowUp),
      MakeMemoField(kFieldRemarks),
  };
  return fields;
}

void CreateContactStore(RecordStore& store) {
  // The index is set before CreateDataSet, while the store is not yet active; GiveContactIndex in
  // datafile.cpp likewise sets it only on an inactive store.
  store.SetIndexFieldNames(kFieldName);
  store.CreateDataSet(ContactFields());
}

// Encodes the schema with no rows.
std::string EmptyContactPacket() { return EncodePacket(ContactFields(), {}); }

}  // namespace data
