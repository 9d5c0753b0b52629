#include "publicfunction.h"

namespace publicfunction {

std::string ByteToBitText(std::uint8_t value) {
  std::string bits;
  // Ten positions, as the routine has always walked; the top two are clear for a byte.
  for (int bit = 9; bit >= 0; --bit) {
    if ((value >> bit) & 1U)
      bits.push_back('1');
    else if (!bits.empty())
      bits.push_back('0');
  }
  return bits;
}

std::uint64_t BitTextToNumber(std::string_view bitText) {
  std::uint64_t value = 0;
  for (char c : bitText) value = (value << 1) | (c == '1' ? 1U : 0U);
  return value;
}

std::uint8_t ScrambleByte(std::uint8_t textByte, std::uint8_t preparedKeyByte) {
  std::string d = ByteToBitText(textByte);
  const std::string k = ByteToBitText(preparedKeyByte);
  // A prepared key byte of 0 has no digits; such a key leaves the byte as it is rather than
  // reading past an empty digit text.
  if (d.size() >= 2 && !k.empty()) {
    size_t q = 0;
    for (size_t p = 1; p < d.size(); ++p) {
      if (k[q] == '1') d[p] = (d[p] == '1') ? '0' : '1';
      if (++q == k.size()) q = 0;
    }
  }
  return static_cast<std::uint8_t>(BitTextToNumber(d));
}

std::string ScrambleText(std::string_view text, std::string_view key) {
  if (text.empty() || key.empty()) return std::string(text);
  unsigned sum = 0;
  for (char c : key) sum += static_cast<unsigned char>(c);
  std::string prepared(key);
  for (char& c : prepared) c = static_cast<char>((static_cast<unsigned char>(c) + sum) & 0xFFU);
  std::string result(text);
  for (size_t j = 0; j < result.size(); ++j)
    result[j] = static_cast<char>(ScrambleByte(static_cast<std::uint8_t>(result[j]),
                                               static_cast<std::uint8_t>(prepared[j % prepared.size()])));
  return result;
}

}  // namespace publicfunction
