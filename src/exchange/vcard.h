#pragma once
// Contacts as vCards, the way phones export and import them: read in versions 2.1, 3.0 and 4.0,
// written in 3.0.
//
// Read: every card of the file; lines folded by a line break and a space or tab; 2.1's
// quoted-printable values with their soft line breaks ("=" at the end of a line); CHARSET
// (UTF-8, GBK, GB2312, GB18030; without one, UTF-8 when the bytes are valid UTF-8, GB18030
// otherwise, as some Chinese phones write it); escaped \\ \; \, and (3.0, 4.0) \n.
//   姓名   FN; from N when FN is missing or is N's parts in either order with spaces between them:
//          family and given name without a space when they are Chinese ("张;三" is 张三), given
//          then family name with a space otherwise.
//   电话   every TEL, spaces inside a number removed ("+86 138 0013 8000" is +8613800138000),
//          a number that came before left out, joined by a space; "tel:" of 4.0 dropped.
//   住址   the first ADR: a Chinese one from the country down (中国 left out) without spaces, the
//          postal code after a space; others from the street up, separated by ", ".
//   职业   TITLE, then ORG's parts, separated by spaces.
//   出生日期  BDAY as NormalizeDate reads it: 1990-05-01, 19900501 and --0501 (no year: the
//          import leaves the date out and counts it); a year an iPhone marks as a stand-in
//          (X-APPLE-OMIT-YEAR) is no year.
//   备注   every NOTE, one per line.
// Properties in base64 (photos) and everything else are left aside.

#include <string>
#include <string_view>
#include <vector>

#include "people.h"

namespace data {
class RecordStore;
}

namespace exchange {

std::vector<Person> ParseVCards(std::string_view bytes);
// Throws platform::Error naming the path when the file cannot be read or holds no vCard.
std::vector<Person> ReadVCardFile(const std::string& path);

// The records of the rows as vCards 3.0 in UTF-8, lines ended by CR LF and folded after 75
// bytes: FN and N (a Chinese name split after its family name, one character or a compound
// family name such as 欧阳; another name after its last word), a TEL for each number of "电话"
// (SplitPhones; CELL for a mobile number, VOICE otherwise), ADR with "住址" as its street, BDAY,
// TITLE from "职业" and NOTE from "备注".
std::string VCardBytes(const data::RecordStore& store, const std::vector<size_t>& rows);
// Writes them atomically; throws platform::Error naming the path.
void WriteVCardFile(const std::string& path, const data::RecordStore& store, const std::vector<size_t>& rows);

}  // namespace exchange
