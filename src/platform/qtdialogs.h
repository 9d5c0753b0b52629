/*
 * Declares the Dialogs implementation that shows real Qt boxes over a parent widget, which is used
 * for their placement and modality.
 */
#pragma once

#include "dialogs.h"

class QWidget;

namespace platform {

// The real dialogs: QMessageBox, QFileDialog and QDesktopServices.
class QtDialogs : public Dialogs {
 public:
  explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}
  // Later dialogs use the new parent; those already shown keep the one they had.
  void SetParent(QWidget* parent) { parent_ = parent; }

  void ShowMessage(const std::string& text) override;
  void ShowError(const std::string& text) override;
  bool AskYesNo(const std::string& text, const std::string& caption) override;
  bool ConfirmOkCancel(const std::string& text) override;
  int AskChoice(const std::string& text, const std::string& caption,
                const std::vector<std::string>& buttons) override;
  std::optional<std::string> OpenFileName(const FileRequest& request) override;
  std::optional<std::string> SaveFileName(const FileRequest& request) override;
  void ShellOpen(const std::string& target) override;

 private:
  // Not owned, since nothing here deletes it. Null shows the dialogs without a parent window.
  QWidget* parent_;
};

}  // namespace platform
