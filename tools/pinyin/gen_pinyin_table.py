#!/usr/bin/env python3
"""Writes src/publicfunction/pinyintable.inc: the pinyin readings of every Chinese character that
GB18030 encodes, keyed by its GB18030 bytes, from the Unicode Han database.

    python3 tools/pinyin/gen_pinyin_table.py [--unihan PATH] [--out PATH]

PATH of the database defaults to the file of Debian's unicode-data package
(/usr/share/unicode/Unihan_Readings.txt, or the same with .bz2). Only developers run this; the
test publicfunction_tests (PinyinTable.*) checks the checked-in table against the same file.

What a character reads as:
  - every Mandarin reading of kMandarin, kXHC1983 and kTGHZ2013 (today's dictionaries), tone
    marks dropped, u with diaeresis written v (lü -> lv), ê written e; the readings of kHanyuPinyin
    only for a character that none of those gives: the great dictionary also lists readings nobody
    uses today (王 yù, 重 tóng, 仇 jū), and a name searched by them would find people it should not;
  - a character of the first level of GB2312 keeps the initial the old range table gives it:
    when none of its readings starts with that letter, the letter alone is added as a reading.

Layout (kept small, the search reads it for every character of every value it looks at):
  - kSyllables: the distinct readings, in alphabetical order;
  - reading sets: each distinct list of syllables once, the most frequent first (set 0 is
    "no readings"); kSetStart[n]..kSetStart[n + 1] index kSetSyllables;
  - kTwoByte: the set of every two-byte code, by (lead - 0x81) * 191 + (trail - 0x40);
  - four-byte codes by their linear number (((b1 - 0x81) * 10 + b2 - 0x30) * 126 + b3 - 0x81) * 10
    + b4 - 0x30, in blocks of numbers with readings (short gaps filled with set 0): kFourByteBlocks
    and kFourByte.
"""

import argparse
import bz2
import collections
import os
import sys
import unicodedata

FIELDS = ("kMandarin", "kHanyuPinyin", "kXHC1983", "kTGHZ2013")
FALLBACK_FIELD = "kHanyuPinyin"  # read only where the others give nothing
DEFAULT_PATHS = ("/usr/share/unicode/Unihan_Readings.txt", "/usr/share/unicode/Unihan_Readings.txt.bz2")
BLOCK_GAP = 8  # a run of at most this many codes without readings stays inside a block

# The old table of initials over the first level of GB2312 (codes 0xB0A1..0xD7F9).
OLD_RANGES = [(0xB0A1, "a"), (0xB0C5, "b"), (0xB2C1, "c"), (0xB4EE, "d"), (0xB6EA, "e"), (0xB7A2, "f"),
              (0xB8C1, "g"), (0xB9FE, "h"), (0xBBF7, "j"), (0xBFA6, "k"), (0xC0AC, "l"), (0xC2E8, "m"),
              (0xC4C3, "n"), (0xC5B6, "o"), (0xC5BE, "p"), (0xC6DA, "q"), (0xC8BB, "r"), (0xC8F6, "s"),
              (0xCBFA, "t"), (0xCDDA, "w"), (0xCEF4, "x"), (0xD1B9, "y"), (0xD4D1, "z")]


def old_initial(code):
    if code < 0xB0A1 or code > 0xD7F9:
        return None
    letter = None
    for first, l in OLD_RANGES:
        if code >= first:
            letter = l
    return letter


def toneless(reading):
    out = []
    for ch in unicodedata.normalize("NFD", reading):
        if ch == "\u0308":
            out.append(":")
        elif not unicodedata.combining(ch):
            out.append(ch)
    text = "".join(out).lower().replace("u:", "v")
    if not text.isascii() or not text.isalpha():
        raise ValueError("unexpected reading %r" % reading)
    return text


def read_unihan(path):
    opener = bz2.open if path.endswith(".bz2") else open
    version = None
    readings = collections.defaultdict(set)
    fallback = collections.defaultdict(set)
    with opener(path, "rt", encoding="utf-8") as f:
        for line in f:
            if line.startswith("# Unicode version:"):
                version = line.split(":", 1)[1].strip()
            if line.startswith("#") or not line.strip():
                continue
            code, field, value = line.rstrip("\n").split("\t")
            if field not in FIELDS:
                continue
            # kMandarin: readings separated by spaces; the others: "location:reading,reading" entries.
            for entry in value.split():
                for reading in (entry.split(":", 1)[1] if field != "kMandarin" else entry).split(","):
                    target = fallback if field == FALLBACK_FIELD else readings
                    target[int(code[2:], 16)].add(toneless(reading))
    if version is None:
        raise ValueError("%s names no Unicode version" % path)
    for code_point, syllables in fallback.items():
        if not readings.get(code_point):
            readings[code_point] = set(syllables)
    return version, readings


def two_byte_index(b):
    return (b[0] - 0x81) * 191 + (b[1] - 0x40)


def four_byte_number(b):
    return (((b[0] - 0x81) * 10 + b[1] - 0x30) * 126 + b[2] - 0x81) * 10 + b[3] - 0x30


def wrap(values, per_line=24, indent="    "):
    lines = []
    for i in range(0, len(values), per_line):
        lines.append(indent + ", ".join(str(v) for v in values[i:i + per_line]) + ",")
    return "\n".join(lines)


def build(version, readings):
    # Readings per GB18030 code.
    by_bytes = {}
    for code_point, syllables in readings.items():
        encoded = chr(code_point).encode("gb18030")
        by_bytes[encoded] = set(syllables)
    for lead in range(0xB0, 0xD8):
        for trail in range(0xA1, 0xFF):
            letter = old_initial(lead * 256 + trail)
            if letter is None:
                continue
            syllables = by_bytes.setdefault(bytes([lead, trail]), set())
            if not any(s.startswith(letter) for s in syllables):
                syllables.add(letter)

    syllable_list = sorted({s for ss in by_bytes.values() for s in ss})
    syllable_id = {s: i for i, s in enumerate(syllable_list)}
    set_of = {b: tuple(sorted(syllable_id[s] for s in ss)) for b, ss in by_bytes.items() if ss}
    frequency = collections.Counter(set_of.values())
    sets = [()] + sorted(frequency, key=lambda s: (-frequency[s], s))
    set_id = {s: i for i, s in enumerate(sets)}

    two_byte = [0] * (126 * 191)
    four_byte = {}
    for b, s in set_of.items():
        if len(b) == 2:
            two_byte[two_byte_index(b)] = set_id[s]
        else:
            four_byte[four_byte_number(b)] = set_id[s]

    blocks = []  # [first, last]
    for n in sorted(four_byte):
        if blocks and n - blocks[-1][1] <= BLOCK_GAP + 1:
            blocks[-1][1] = n
        else:
            blocks.append([n, n])
    block_rows = []
    four_values = []
    for first, last in blocks:
        block_rows.append((first, len(four_values), last - first + 1))
        four_values.extend(four_byte.get(n, 0) for n in range(first, last + 1))

    set_start = [0]
    set_syllables = []
    for s in sets:
        set_syllables.extend(s)
        set_start.append(len(set_syllables))

    out = []
    out.append("// Generated by tools/pinyin/gen_pinyin_table.py from Unihan_Readings.txt; do not edit.")
    out.append("// Unicode %s: %d characters with readings, %d syllables, %d reading sets, %d four-byte blocks."
               % (version, len(set_of), len(syllable_list), len(sets), len(block_rows)))
    out.append("// Included by pinyin.cpp only.")
    out.append("")
    out.append("namespace publicfunction::pinyintable {")
    out.append("")
    out.append('constexpr std::string_view kUnicodeVersion = "%s";' % version)
    out.append("")
    out.append("constexpr std::string_view kSyllables[] = {")
    for i in range(0, len(syllable_list), 12):
        out.append("    " + " ".join('"%s",' % s for s in syllable_list[i:i + 12]))
    out.append("};")
    out.append("")
    out.append("// Reading set n: kSetSyllables[kSetStart[n]] up to kSetSyllables[kSetStart[n + 1]]; set 0 is empty.")
    out.append("constexpr std::uint16_t kSetStart[] = {")
    out.append(wrap(set_start))
    out.append("};")
    out.append("constexpr std::uint16_t kSetSyllables[] = {")
    out.append(wrap(set_syllables))
    out.append("};")
    out.append("")
    out.append("// The reading set of each two-byte code, at (lead - 0x81) * 191 + trail - 0x40; one line per lead byte.")
    out.append("constexpr std::uint16_t kTwoByte[126 * 191] = {")
    for lead in range(126):
        out.append(wrap(two_byte[lead * 191:(lead + 1) * 191], per_line=191))
    out.append("};")
    out.append("")
    out.append("// Four-byte codes by linear number: block {first number, offset into kFourByte, count}.")
    out.append("constexpr FourByteBlock kFourByteBlocks[] = {")
    for i in range(0, len(block_rows), 6):
        out.append("    " + " ".join("{%d, %d, %d}," % r for r in block_rows[i:i + 6]))
    out.append("};")
    out.append("constexpr std::uint16_t kFourByte[] = {")
    out.append(wrap(four_values))
    out.append("};")
    out.append("")
    out.append("}  // namespace publicfunction::pinyintable")
    out.append("")
    return "\n".join(out)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--unihan", help="Unihan_Readings.txt or .txt.bz2")
    parser.add_argument("--out", default=os.path.join(here, "..", "..", "src", "publicfunction", "pinyintable.inc"))
    args = parser.parse_args()
    path = args.unihan or next((p for p in DEFAULT_PATHS if os.path.exists(p)), None)
    if path is None:
        sys.exit("Unihan_Readings.txt not found: install unicode-data (apt-get install unicode-data) or pass --unihan")
    version, readings = read_unihan(path)
    text = build(version, readings)
    with open(args.out, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    print("wrote %s (%d bytes) from %s" % (os.path.normpath(args.out), len(text), path))


if __name__ == "__main__":
    main()
