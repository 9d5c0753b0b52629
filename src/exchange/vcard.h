#pragma once
// Contacts as vCards, the way phones export and import them: read in versions 2.1, 3.0 and 4.0,
// written in 3.0.
//
// Read: every card of the file; lines folded by a line break and a space or tab; 2.1's
// quoted-printable values with their soft line breaks ("=" at the end of a line); CHARSET
// (UTF-8, GBK, GB2312, GB18030; without one, UTF-8 when the bytes are valid UTF-8, GB18030
// otherwise, as some Chinese phones write it); escaped \\ \; \, (3.0, 4.0) \n, and the \" and \:
// some exporters write. A card without its END:VCARD ends where the next card begins (a card
// that is not an AGENT's, nested in 2.1) or where the file ends, and is counted incomplete; lines
// outside cards and lines inside one that are no properties are counted as damage.
//   姓名   FN as written; from N when FN is missing or is a Chinese N in the Western order ("四 李"
//          with N 李;四 is 李四): family and given name without a space when they are Chinese,
//          given then family name with a space otherwise.
//   电话   every TEL, spaces inside a number removed, a number that came before left out, joined
//          by a space; "tel:" of 4.0 dropped. (The import keeps what cannot be dialled in 备注.)
//   住址   the first ADR: a Chinese one from the country down (中国 left out) without spaces, the
//          postal code after a space; others from the street up, separated by ", ".
//   职业   TITLE.
//   出生日期  BDAY as NormalizeDate reads it: 1990-05-01, 19900501 and --0501 (no year: the
//          import keeps the date in 备注 and counts it); a year an iPhone marks as a stand-in
//          (X-APPLE-OMIT-YEAR) is no year.
//   介绍人, 高级主任  X-RIVAVARU-INTRODUCER and X-RIVAVARU-LEADER, which this program writes.
//   备注   every NOTE, one per line.
//   Without a field of their own (Person::unfiled): ORG "单位", EMAIL "邮箱", URL "网址",
//          X-WECHAT "微信", X-QQ "QQ", IMPP "即时通讯".
// Properties in base64 (photos) and everything else are left aside.

#include <string>
#include <string_view>
#include <vector>

#include "people.h"

namespace data {
class RecordStore;
}

namespace exchange {

// The people of a file's cards, and what did not read cleanly.
struct VCards {
  std::vector<Person> people;
  int damaged = 0;     // stretches of lines outside cards, and cards with lines that are no properties
  int incomplete = 0;  // cards without END:VCARD
};
VCards ParseVCards(std::string_view bytes);
// Throws platform::Error naming the path when the file cannot be read or holds no readable card.
VCards ReadVCardFile(const std::string& path);

// The records of the rows as vCards 3.0 in UTF-8, lines ended by CR LF and folded after 75
// bytes: FN and N (a Chinese name split after its family name, one character or a compound
// family name such as 欧阳; another name after its last word), a TEL for each number of "电话"
// (SplitPhones; CELL for a mobile number, VOICE otherwise), ADR with "住址" as its street, BDAY,
// TITLE from "职业", X-RIVAVARU-INTRODUCER and X-RIVAVARU-LEADER from "介绍人" and "高级主任", and
// NOTE from "备注". FN is "姓名" as stored, so the cards import back into the same records.
std::string VCardBytes(const data::RecordStore& store, const std::vector<size_t>& rows);
// Writes them atomically; throws platform::Error naming the path.
void WriteVCardFile(const std::string& path, const data::RecordStore& store, const std::vector<size_t>& rows);

}  // namespace exchange
