#pragma once
// Dialogs for tests: every question is recorded with its exact text, and answered from a
// script set up beforehand (Yes/OK and "cancel" when the script has run out).

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "dialogs.h"

namespace testsupport {

class ScriptedDialogs : public platform::Dialogs {
 public:
  struct Asked {
    std::string kind;  // "message", "error", "yesno", "okcancel", "choice", "open", "save", "shell"
    std::string text;
    std::string caption;
    FileRequest request;
    std::vector<std::string> buttons = {};  // of a "choice"
  };

  void ShowMessage(const std::string& text) override { asked.push_back({"message", text, "", {}}); }
  void ShowError(const std::string& text) override { asked.push_back({"error", text, "", {}}); }
  bool AskYesNo(const std::string& text, const std::string& caption) override {
    asked.push_back({"yesno", text, caption, {}});
    return Next(yesNoAnswers, true);
  }
  bool ConfirmOkCancel(const std::string& text) override {
    asked.push_back({"okcancel", text, "", {}});
    return Next(okCancelAnswers, true);
  }
  int AskChoice(const std::string& text, const std::string& caption,
                const std::vector<std::string>& buttons) override {
    asked.push_back({"choice", text, caption, {}, buttons});
    return Next(choiceAnswers, -1);
  }
  std::optional<std::string> OpenFileName(const FileRequest& request) override {
    asked.push_back({"open", "", "", request});
    return Next(fileAnswers, std::optional<std::string>());
  }
  std::optional<std::string> SaveFileName(const FileRequest& request) override {
    asked.push_back({"save", "", "", request});
    return Next(fileAnswers, std::optional<std::string>());
  }
  void ShellOpen(const std::string& target) override { asked.push_back({"shell", target, "", {}}); }

  // What was asked of a kind, in order.
  std::vector<std::string> Texts(const std::string& kind) const {
    std::vector<std::string> texts;
    for (const Asked& a : asked)
      if (a.kind == kind) texts.push_back(a.text);
    return texts;
  }

  std::vector<Asked> asked;
  std::deque<bool> yesNoAnswers;
  std::deque<bool> okCancelAnswers;
  std::deque<int> choiceAnswers;  // -1 (the box closed without a choice) once they run out
  std::deque<std::optional<std::string>> fileAnswers;

 private:
  template <class T>
  static T Next(std::deque<T>& answers, T fallback) {
    if (answers.empty()) return fallback;
    T answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

}  // namespace testsupport
