#pragma once
// Hand-built data packets for the engine tests: the layout written out byte by byte, so that a
// test states exactly what a file holds instead of trusting the writer under test.

#include <cstdint>
#include <string>
#include <vector>

namespace enginetest {

inline void U8(std::string& o, uint8_t v) { o.push_back(static_cast<char>(v)); }
inline void U16(std::string& o, uint16_t v) {
  o.push_back(static_cast<char>(v & 0xFF));
  o.push_back(static_cast<char>(v >> 8));
}
inline void U32(std::string& o, uint32_t v) {
  for (int i = 0; i < 4; ++i) o.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
inline void UN(std::string& o, uint64_t v, int width) {
  for (int i = 0; i < width; ++i) o.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A field descriptor: name, value width, type code, attributes, properties.
inline std::string Descriptor(const std::string& name, uint16_t width, uint16_t type,
                              const std::string& properties = "", uint16_t propertyCount = 0,
                              uint16_t attributes = 0) {
  std::string o;
  U8(o, static_cast<uint8_t>(name.size()));
  o += name;
  U16(o, width);
  U16(o, type);
  U16(o, attributes);
  U16(o, propertyCount);
  o += properties;
  return o;
}

inline std::string WidthProperty(uint16_t size) {
  std::string o;
  U8(o, 5);
  o += "WIDTH";
  U16(o, 2);
  U16(o, 2);
  U16(o, size);
  return o;
}

inline std::string SubtypeProperty(const std::string& subtype) {
  std::string o;
  U8(o, 7);
  o += "SUBTYPE";
  U16(o, 2);
  U16(o, 0x49);
  U16(o, static_cast<uint16_t>(subtype.size() + 1));
  o += subtype;
  o.push_back('\0');
  return o;
}

struct HandRow {
  uint8_t status = 0;
  std::string nullFlags;  // (fields + 3) / 4 bytes
  std::string values;     // encoded values of the fields that have one
};

// Header (flags 3, data offset filled in), descriptors, parameters, rows.
inline std::string PacketBytes(const std::vector<std::string>& descriptors, const std::vector<HandRow>& rows,
                          const std::string& parameters = "", uint16_t parameterCount = 0) {
  std::string o;
  U32(o, 0xBDE01996u);
  U16(o, 1);
  U16(o, 0);
  U32(o, 24);
  U16(o, static_cast<uint16_t>(descriptors.size()));
  U32(o, static_cast<uint32_t>(rows.size()));
  U32(o, 3);
  U16(o, 0);
  for (const std::string& d : descriptors) o += d;
  U16(o, parameterCount);
  o += parameters;
  o[22] = static_cast<char>(o.size() & 0xFF);
  o[23] = static_cast<char>(o.size() >> 8);
  for (const HandRow& r : rows) {
    U8(o, r.status);
    o += r.nullFlags;
    o += r.values;
  }
  return o;
}

// A string value with a one-byte length prefix.
inline std::string Str1(const std::string& s) {
  std::string o;
  U8(o, static_cast<uint8_t>(s.size()));
  return o + s;
}

}  // namespace enginetest
