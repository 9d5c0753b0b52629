/*
 * Implements the Dialogs interface with modal Qt boxes parented to parent_. Text arrives in
 * GB18030 and is turned into QString, and chosen file names go back to GB18030. Question boxes map
 * their buttons to a bool or an index. Both file dialogs share one setup routine that differs only
 * in its accept mode.
 */
#include "qtdialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include "gbtext.h"

namespace platform {

using publicfunction::ToGb;
using publicfunction::ToQString;

void QtDialogs::ShowMessage(const std::string& text) {
  QMessageBox::information(parent_, QApplication::applicationDisplayName(), ToQString(text));
}

void QtDialogs::ShowError(const std::string& text) {
  QMessageBox::critical(parent_, QApplication::applicationDisplayName(), ToQString(text));
}

bool QtDialogs::AskYesNo(const std::string& text, const std::string& caption) {
  // Anything but an explicit No counts as yes.
  return QMessageBox::question(parent_, ToQString(caption), ToQString(text), QMessageBox::Yes | QMessageBox::No) !=
         QMessageBox::No;
}

bool QtDialogs::ConfirmOkCancel(const std::string& text) {
  // Only Ok returns true, so Cancel or any other way out of the box gives false.
  return QMessageBox::question(parent_, QStringLiteral("确认"), ToQString(text),
                               QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

int QtDialogs::AskChoice(const std::string& text, const std::string& caption,
                         const std::vector<std::string>& buttons) {
  QMessageBox box(QMessageBox::Warning, ToQString(caption), ToQString(text), QMessageBox::NoButton, parent_);
  std::vector<QAbstractButton*> added;
  // Buttons are added in the order of the labels, so the index returned is the label's position:
  // with three labels, a click on the third returns 2.
  for (const std::string& label : buttons) added.push_back(box.addButton(ToQString(label), QMessageBox::ActionRole));
  // The first label is the default for Enter.
  if (!added.empty()) box.setDefaultButton(static_cast<QPushButton*>(added.front()));
  // Without an escape button Qt would take the last button for Escape; closing the box chooses nothing.
  auto* none = box.addButton(QMessageBox::Cancel);
  // Hidden, so it is chosen only by Escape or by closing the box, and it matches no label.
  none->hide();
  box.setEscapeButton(none);
  box.exec();
  for (size_t i = 0; i < added.size(); ++i)
    if (box.clickedButton() == added[i]) return static_cast<int>(i);
  // -1 when the box was closed without a label, and always when no labels were given.
  return -1;
}

namespace {

std::optional<std::string> RunFileDialog(QWidget* parent, const Dialogs::FileRequest& request,
                                         QFileDialog::AcceptMode mode) {
  QFileDialog dialog(parent);
  dialog.setAcceptMode(mode);
  // Any name is accepted, also one that does not exist; reading it then reports the error.
  dialog.setFileMode(QFileDialog::AnyFile);
  // The program asks its own questions about overwriting and missing files.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  // An empty directory would open on the desktop's "computer" view, where no file is.
  const QString directory = ToQString(request.initialDirectory);
  dialog.setDirectory(directory.isEmpty() || !QDir(directory).exists() ? QDir::homePath() : directory);
  // Filters come as one string with ";;" between entries: "Text (*.txt);;All (*)" gives two
  // filters.
  if (!request.filters.empty()) dialog.setNameFilters(ToQString(request.filters).split(QStringLiteral(";;")));
  QString ext = ToQString(request.defaultExtension);
  // ".txt" and "txt" both become the suffix "txt", which Qt adds to a typed name that has none.
  if (ext.startsWith(QLatin1Char('.'))) ext.remove(0, 1);
  dialog.setDefaultSuffix(ext);
  if (!request.fileName.empty()) dialog.selectFile(ToQString(request.fileName));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  // Only the first selected file is returned, with native separators, converted back to GB18030.
  return ToGb(QDir::toNativeSeparators(dialog.selectedFiles().first()));
}

}  // namespace

std::optional<std::string> QtDialogs::OpenFileName(const FileRequest& request) {
  return RunFileDialog(parent_, request, QFileDialog::AcceptOpen);
}

std::optional<std::string> QtDialogs::SaveFileName(const FileRequest& request) {
  return RunFileDialog(parent_, request, QFileDialog::AcceptSave);
}

void QtDialogs::ShellOpen(const std::string& target) {
  const QString text = ToQString(target);
  // An existing path opens as a local file in its associated program. Anything else is parsed as a
  // URL, such as a web address.
  const QUrl url = QFileInfo::exists(text) ? QUrl::fromLocalFile(text) : QUrl(text);
  QDesktopServices::openUrl(url);
}

}  // namespace platform
