#pragma once
// The contact record: 22 fields in a fixed order. Every part of the program addresses a field by
// its Chinese name through these constants, and walks the fields in this order.

#include <string>
#include <vector>

#include "datapacket.h"
#include "gbtext.h"

namespace data {

class RecordStore;

inline const std::string kFieldName = publicfunction::Gb(u8"姓名");
inline const std::string kFieldSex = publicfunction::Gb(u8"性别");
inline const std::string kFieldSpouse = publicfunction::Gb(u8"配偶");
inline const std::string kFieldCategory = publicfunction::Gb(u8"类别");
inline const std::string kFieldBirthDate = publicfunction::Gb(u8"出生日期");
inline const std::string kFieldSpouseBirthDate = publicfunction::Gb(u8"配偶出生日期");
inline const std::string kFieldPhone = publicfunction::Gb(u8"电话");
inline const std::string kFieldAddress = publicfunction::Gb(u8"住址");
inline const std::string kFieldOccupation = publicfunction::Gb(u8"职业");
inline const std::string kFieldIncome = publicfunction::Gb(u8"收入");
inline const std::string kFieldMarried = publicfunction::Gb(u8"婚否");
inline const std::string kFieldEducation = publicfunction::Gb(u8"学历");
inline const std::string kFieldHobbies = publicfunction::Gb(u8"爱好");
inline const std::string kFieldRelationship = publicfunction::Gb(u8"关系");
inline const std::string kFieldIntroducer = publicfunction::Gb(u8"介绍人");
inline const std::string kFieldSeniorDirector = publicfunction::Gb(u8"高级主任");
inline const std::string kFieldNeeds = publicfunction::Gb(u8"需求点");
inline const std::string kFieldPlannedSales = publicfunction::Gb(u8"准备销售");
inline const std::string kFieldInUse = publicfunction::Gb(u8"已经使用");
inline const std::string kFieldFeedback = publicfunction::Gb(u8"反馈");
inline const std::string kFieldFollowUp = publicfunction::Gb(u8"跟进记录");
inline const std::string kFieldRemarks = publicfunction::Gb(u8"备注");

// The index the contact store keeps on "姓名", by the name the old program gave it.
inline const std::string kContactIndexName = "ClientDataSet1Index2";

inline constexpr size_t kContactFieldCount = 22;

// The 22 fields in order, with their types and sizes, described as the data file describes them.
const std::vector<FieldDef>& ContactFields();

// Makes the store an empty contact store, ordered by "姓名".
void CreateContactStore(RecordStore& store);

// The empty contact store as a data file: the 605-byte packet the old program started from.
std::string EmptyContactPacket();

}  // namespace data
