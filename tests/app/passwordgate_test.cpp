/*
 * Checks the password rules without a window: StoredPasswordLine takes the first line of a
 * password file's content, OpensByItself looks for 579 in the plain text behind a stored line, and
 * CheckSetPassword reports which rule a change breaks, or Accepted.
 */
#include <gtest/gtest.h>

#include "passwordgate.h"
#include "programfiles.h"
#include "testsupport.h"

using namespace app;
using testsupport::Gb;

TEST(PasswordGate, StoredLine) {
  EXPECT_EQ(StoredPasswordLine(""), "");  // no line: an empty stored password
  EXPECT_EQ(StoredPasswordLine("-./\r\nignored\r\n"), "-./");
  EXPECT_EQ(StoredPasswordLine("abc"), "abc");
}

TEST(PasswordGate, OpensByItselfWhen579IsAnywhereInThePlainText) {
  const auto stored = [](const std::string& plain) { return StoredPasswordLine(data::PasswordFileContent(plain)); };
  EXPECT_TRUE(OpensByItself(stored("579")));
  EXPECT_TRUE(OpensByItself(stored(Gb(u8"密码579x"))));
  EXPECT_FALSE(OpensByItself(stored("57 9")));
  EXPECT_FALSE(OpensByItself(stored("")));
  // A bare 579 is not enough, since the line is decoded before the search.
  EXPECT_FALSE(OpensByItself("579"));  // the line is scrambled text, not the password
}

TEST(PasswordGate, SetPasswordRules) {
  const std::string stored = StoredPasswordLine(data::PasswordFileContent("abc"));
  EXPECT_EQ(CheckSetPassword(stored, "a", "x", "x"), SetPasswordOutcome::WrongCurrentPassword);
  EXPECT_EQ(CheckSetPassword(stored, "abc", "", ""), SetPasswordOutcome::NewPasswordBlank);
  EXPECT_EQ(CheckSetPassword(stored, "abc", "x", "x "), SetPasswordOutcome::Mismatch);
  EXPECT_EQ(CheckSetPassword(stored, "abc", " x", " x"), SetPasswordOutcome::Accepted);
  // An empty stored password is matched by an empty current box.
  EXPECT_EQ(CheckSetPassword("", "", "x", "x"), SetPasswordOutcome::Accepted);  // empty stored, empty box
}
