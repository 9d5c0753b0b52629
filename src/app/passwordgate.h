#pragma once
// The rules of the password gate, apart from the window: what the password file's first line
// means and what the set-password action decides. Texts are GB18030 bytes.

#include <optional>
#include <string>

namespace app {

// The stored (scrambled) password: the first line of the password file's content. A file
// without a line holds an empty stored password.
std::string StoredPasswordLine(const std::string& fileContent);

// The stored password opens by itself when its plain text contains "579".
bool OpensByItself(const std::string& storedLine);

// The typed password is right when it scrambles to the stored line, byte for byte.
bool PasswordMatches(const std::string& typed, const std::string& storedLine);

enum class SetPasswordOutcome {
  WrongCurrentPassword,  // "请输入原始密码!"
  NewPasswordBlank,      // stop without a message
  Mismatch,              // "两次输入的密码对不上!"
  Accepted,              // write the file, "密码设置成功!"
};

// current: the password box; first and second: the new password twice. The current password
// must be given whole (as entering needs it), unless the stored one opens by itself.
SetPasswordOutcome CheckSetPassword(const std::string& storedLine, const std::string& current,
                                    const std::string& first, const std::string& second);

}  // namespace app
