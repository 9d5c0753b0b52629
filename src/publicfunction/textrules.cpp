/*
 * Implements the GB18030 byte rules: trimming of control and space bytes, ASCII-only case folding,
 * byte substring tests and the whole-character needle search. CharacterNeedle folds its
 * stand-alone letters once when built. FoundIn then walks the searched text with PartWalker, which
 * steps one character at a time but never lets a character reach past the end of its part.
 * EndsOnBoundary repeats that walk to check that a candidate match ends where a step ends.
 */
#include "textrules.h"

#include <algorithm>

namespace publicfunction {
namespace {

// Every byte up to 0x20 counts, so NUL, tab, CR, LF and space are all trimmed.
bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= 0x20; }

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string_view TrimView(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsTrimmed(text[begin])) ++begin;
  while (end > begin && IsTrimmed(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

std::string Trim(std::string_view text) { return std::string(TrimView(text)); }

bool IsBlank(std::string_view text) { return std::all_of(text.begin(), text.end(), IsTrimmed); }

void UpperCaseAsciiInPlace(std::string& text) { std::transform(text.begin(), text.end(), text.begin(), UpperAscii); }

void LowerCaseAsciiInPlace(std::string& text) { std::transform(text.begin(), text.end(), text.begin(), LowerAscii); }

std::string UpperCaseAscii(std::string_view text) {
  std::string out(text);
  UpperCaseAsciiInPlace(out);
  return out;
}

std::string LowerCaseAscii(std::string_view text) {
  std::string out(text);
  LowerCaseAsciiInPlace(out);
  return out;
}

bool ContainsBytes(std::string_view haystack, std::string_view needle) {
  if (needle.empty() || haystack.empty()) return false;
  return haystack.find(needle) != std::string_view::npos;
}

bool ContainsBytesIgnoringAsciiCase(std::string_view haystack, std::string_view lowerNeedle) {
  if (lowerNeedle.empty() || haystack.empty()) return false;
  return std::search(haystack.begin(), haystack.end(), lowerNeedle.begin(), lowerNeedle.end(),
                     [](char h, char n) { return LowerAscii(h) == n; }) != haystack.end();
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char x, char y) { return UpperAscii(x) == UpperAscii(y); });
}

std::string UpperCaseStandAloneAscii(std::string_view text) {
  std::string out(text);
  // Stepping by CharacterLength touches only bytes that start a character; in B5 74 the step goes
  // from 0 to 2, so the 74 stays lower case.
  for (size_t i = 0; i < out.size(); i += CharacterLength(out, i)) out[i] = UpperAscii(out[i]);
  return out;
}

namespace {

// Walks a text laid together from parts, one character at a time.
class PartWalker {
 public:
  PartWalker(std::string_view text, std::span<const size_t> partEnds, size_t pos = 0, size_t part = 0)
      : text_(text), ends_(partEnds), pos_(pos), part_(part) {
    SkipEndedParts();
  }
  size_t Pos() const { return pos_; }
  size_t Part() const { return part_; }
  void Advance() {
    // The min keeps a character from crossing its part's end: with a part ending at 5 and a lead
    // byte at 4, the step is min(2, 1), so the next character starts at 5.
    pos_ += std::min(CharacterLength(text_, pos_), ends_[part_] - pos_);
    SkipEndedParts();
  }

 private:
  void SkipEndedParts() {
    while (part_ + 1 < ends_.size() && pos_ >= ends_[part_]) ++part_;
  }
  std::string_view text_;
  std::span<const size_t> ends_;
  size_t pos_;
  size_t part_;
};

// Whether a match that starts at the character start `from` and is n bytes long ends on a
// character boundary.
bool EndsOnBoundary(const PartWalker& from, size_t n) {
  PartWalker w = from;
  const size_t end = from.Pos() + n;
  while (w.Pos() < end) w.Advance();
  return w.Pos() == end;
}

}  // namespace

CharacterNeedle::CharacterNeedle(std::string_view needle)
    : folded_(UpperCaseStandAloneAscii(needle)), standAlone_(needle.size(), 0) {
  for (size_t i = 0; i < folded_.size(); i += CharacterLength(folded_, i))
    if (folded_[i] >= 'A' && folded_[i] <= 'Z') {
      standAlone_[i] = 1;
      hasLetters_ = true;
    }
}

bool CharacterNeedle::SameAt(std::string_view text, size_t pos) const {
  for (size_t k = 0; k < folded_.size(); ++k) {
    // Reads n bytes from pos, so callers must keep pos at or below text.size() - n.
    const char c = standAlone_[k] ? UpperAscii(text[pos + k]) : text[pos + k];
    if (c != folded_[k]) return false;
  }
  return true;
}

bool CharacterNeedle::FoundIn(std::string_view text) const {
  const size_t end = text.size();
  return FoundIn(text, std::span<const size_t>(&end, 1));
}

bool CharacterNeedle::FoundIn(std::string_view text, std::span<const size_t> partEnds) const {
  const size_t n = folded_.size();
  if (n == 0 || text.size() < n) return false;
  const size_t lastStart = text.size() - n;
  PartWalker at(text, partEnds);
  if (!hasLetters_) {
    // Same bytes on both sides: let find pick the places, then see whether they are boundaries.
    for (size_t pos = text.find(folded_); pos != std::string_view::npos; pos = text.find(folded_, pos + 1)) {
      while (at.Pos() < pos) at.Advance();
      // A hit that the walker steps over starts inside a character and does not count.
      if (at.Pos() == pos && EndsOnBoundary(at, n)) return true;
    }
    return false;
  }
  const char first = folded_[0];
  // Stopping at lastStart keeps SameAt inside the text.
  for (; at.Pos() <= lastStart; at.Advance()) {
    const size_t pos = at.Pos();
    const char c = standAlone_[0] ? UpperAscii(text[pos]) : text[pos];
    if (c == first && SameAt(text, pos) && EndsOnBoundary(at, n)) return true;
  }
  return false;
}

bool IsTrailByte(std::string_view text, size_t pos) {
  size_t i = 0;
  while (i < pos) {
    const auto b = static_cast<unsigned char>(text[i]);
    // For B5 74 with pos 1, i jumps from 0 to 2, so the result is true.
    i += (b >= 0x81 && b <= 0xFE) ? 2 : 1;
  }
  return i > pos;
}

}  // namespace publicfunction
