#pragma once
// A program directory in a temporary folder, with the skeleton, a data file holding the records a
// test needs, and the main window created on it with scripted dialogs.

#include <QApplication>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "scripteddialogs.h"
#include "testsupport.h"
#include "tform1.h"

namespace testsupport {

// One application object for the whole test program, created on first use.
QApplication& Application();

// Types text into a widget key by key, as a user with an input method would; letters outside
// ASCII arrive as key events that carry only their text.
void TypeText(QWidget* widget, const QString& text);

// A contact: field name (GB18030) to text.
using Contact = std::map<std::string, std::string>;

// Writes a data file with these contacts, as the program would.
void WriteDataFile(const std::string& path, const std::vector<Contact>& contacts);

class WindowTest : public ::testing::Test {
 protected:
  WindowTest();
  ~WindowTest() override;

  // Before Open: what the program directory holds.
  void WithContacts(const std::vector<Contact>& contacts);
  void WithPassword(const std::string& plain);  // replaces the shipped "579"
  void WithFile(const std::string& relative, const std::string& bytes);

  // Creates and shows the main window.
  TForm1& Open();
  // The same, and waits until it is the active window, as keys need it.
  TForm1& OpenActive();
  // Closes the window as the user does, and destroys it.
  void Close();

  TForm1& Form() { return *form_; }
  std::string File(const std::string& relative) const { return dir_.File(relative); }
  const std::string& Dir() const { return dir_.Path(); }

  TempDir dir_;
  ScriptedDialogs dialogs_;
  std::unique_ptr<TForm1> form_;
};

}  // namespace testsupport
