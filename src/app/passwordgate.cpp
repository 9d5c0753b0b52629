/*
 * Applies the password gate's rules to the scrambled first line of the password file: it checks a
 * typed password against that line and decides a set-password request through checks made in a
 * fixed order.
 */
#include "passwordgate.h"

#include "listfile.h"
#include "programfiles.h"
#include "publicfunction.h"

namespace app {

using publicfunction::ContainsBytes;
using publicfunction::ScrambleText;

std::string StoredPasswordLine(const std::string& fileContent) {
  const lists::Entries lines = lists::ParseListText(fileContent);
  return lines.empty() ? std::string() : lines.front();
}

bool OpensByItself(const std::string& storedLine) {
  // The stored line goes through the same scramble with the same key. The auto-open text counts
  // anywhere inside the result, not only as the whole of it.
  return ContainsBytes(ScrambleText(storedLine, data::kScrambleKey), data::kAutoOpenPassword);
}

bool PasswordMatches(const std::string& typed, const std::string& storedLine) {
  return ScrambleText(typed, data::kScrambleKey) == storedLine;
}

SetPasswordOutcome CheckSetPassword(const std::string& storedLine, const std::string& current,
                                    const std::string& first, const std::string& second) {
  // This check comes first, so a wrong current password is reported even when the new entries are
  // blank or differ.
  if (!OpensByItself(storedLine) && !PasswordMatches(current, storedLine))
    return SetPasswordOutcome::WrongCurrentPassword;
  if (publicfunction::IsBlank(first)) return SetPasswordOutcome::NewPasswordBlank;
  // Only the first entry is tested for blankness. A non-blank first entry with a blank second one
  // ends as Mismatch.
  if (first != second) return SetPasswordOutcome::Mismatch;
  return SetPasswordOutcome::Accepted;
}

}  // namespace app
