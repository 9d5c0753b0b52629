#pragma once
// Everything that asks the user or hands something to the desktop goes through this interface:
// message boxes, the open and save dialogs and the shell's open action. The program installs the
// Qt implementation; tests install one that answers from a script and records what was asked.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // A plain box with one OK button; used for information and for error messages.
  virtual void ShowMessage(const std::string& text) = 0;
  // The box of the default error handler: an error's message, with OK.
  virtual void ShowError(const std::string& text) = 0;
  // Yes and No, with a caption such as "提示!" or "确认!"; true unless the answer is No.
  virtual bool AskYesNo(const std::string& text, const std::string& caption) = 0;
  // OK and Cancel; true on OK.
  virtual bool ConfirmOkCancel(const std::string& text) = 0;
  // A question with buttons of its own, the first being the default: the index of the button
  // chosen, or -1 when the box was closed without a choice (Escape, the title bar's close).
  virtual int AskChoice(const std::string& text, const std::string& caption,
                        const std::vector<std::string>& buttons) = 0;

  struct FileRequest {
    // Written {folder, name, extension} or with the filters after them.
    FileRequest(std::string directory = {}, std::string name = {}, std::string extension = {},
                std::string nameFilters = {})
        : initialDirectory(std::move(directory)),
          fileName(std::move(name)),
          defaultExtension(std::move(extension)),
          filters(std::move(nameFilters)) {}
    std::string initialDirectory;  // GB18030 paths; empty: the user's home folder
    std::string fileName;          // preset file name (may be a full path)
    std::string defaultExtension;  // appended when the user types a name without one ("txt")
    // The types offered, as Qt writes name filters (GB18030), separated by ";;": "CSV 文件 (*.csv
    // *.txt);;所有文件 (*)"; empty offers every file.
    std::string filters;
  };
  // The chosen full path, or nothing when the user cancels.
  virtual std::optional<std::string> OpenFileName(const FileRequest& request) = 0;
  virtual std::optional<std::string> SaveFileName(const FileRequest& request) = 0;

  // Opens a web address or a file with the desktop's default program.
  virtual void ShellOpen(const std::string& target) = 0;
};

}  // namespace platform
