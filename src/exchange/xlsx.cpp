#include "xlsx.h"

#include <xlsxwriter.h>

#include <QFile>
#include <QTemporaryDir>

#include "filesystem.h"
#include "gbtext.h"
#include "progress.h"
#include "people.h"
#include "recordstore.h"

namespace exchange {

using publicfunction::Gb;

namespace {

// Excel takes at most this many characters in a cell, and this many rows in a sheet.
constexpr qsizetype kMaxCellCharacters = 32767;
constexpr size_t kMaxRows = 1048576;

[[noreturn]] void Fail(const std::string& path, const std::string& reason) {
  throw platform::Error(Gb(u8"无法写入文件 \"") + path + "\": " + reason);
}

// The cell text: UTF-8, LF for line breaks, at most as many characters as a cell holds.
std::string CellText(std::string_view text) {
  QString cell = publicfunction::ToQString(WithLineBreaks(text, "\n"));
  if (cell.size() > kMaxCellCharacters) {
    qsizetype keep = kMaxCellCharacters;
    if (cell[keep - 1].isHighSurrogate()) --keep;
    cell.truncate(keep);
  }
  return cell.toStdString();
}

// The workbook while it is being written; closed (and so freed) however the writing ends.
class Workbook {
 public:
  Workbook(const std::string& file, const std::string& tmpdir) {
    lxw_workbook_options options{};
    options.tmpdir = const_cast<char*>(tmpdir.c_str());
    // Rows go to the temporary folder as they are written, in order: a million contacts would
    // otherwise be held cell by cell in memory until the workbook closes.
    options.constant_memory = LXW_TRUE;
    workbook_ = workbook_new_opt(file.c_str(), &options);
  }
  ~Workbook() {
    if (workbook_) workbook_close(workbook_);
  }
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;
  lxw_workbook* Get() const { return workbook_; }
  lxw_error Close() {
    const lxw_error error = workbook_close(workbook_);
    workbook_ = nullptr;
    return error;
  }

 private:
  lxw_workbook* workbook_ = nullptr;
};

}  // namespace

void WriteXlsxFile(const std::string& path, const data::RecordStore& store, const std::vector<size_t>& rows) {
  if (rows.size() + 1 > kMaxRows) Fail(path, Gb(u8"记录太多, Excel 的一张表最多 1048576 行"));
  // libxlsxwriter takes a name it can open itself; the workbook is made in a temporary folder
  // and its bytes then replace the file the way every file of the program is written.
  const QTemporaryDir folder;
  if (!folder.isValid()) Fail(path, Gb(u8"无法建立临时文件夹"));
  const std::string tmpdir = QFile::encodeName(folder.path()).toStdString();
  const QString file = folder.filePath(QStringLiteral("export.xlsx"));
#ifdef Q_OS_WIN
  // On Windows libxlsxwriter opens the workbook by a UTF-8 name (its temporary files by the ANSI
  // one): the code page's bytes would miss a temporary folder under a user name in Chinese.
  const std::string workbookName = file.toUtf8().toStdString();
#else
  const std::string workbookName = QFile::encodeName(file).toStdString();
#endif
  {
    Workbook workbook(workbookName, tmpdir);
    if (!workbook.Get()) Fail(path, Gb(u8"无法建立工作簿"));
    lxw_worksheet* sheet = workbook_add_worksheet(workbook.Get(), Utf8FromGb(Gb(u8"联系人")).c_str());
    lxw_format* header = workbook_add_format(workbook.Get());
    format_set_bold(header);
    format_set_num_format(header, "@");
    lxw_format* text = workbook_add_format(workbook.Get());
    format_set_num_format(text, "@");
    if (!sheet || !header || !text) Fail(path, Gb(u8"无法建立工作表"));
    const size_t fieldCount = store.FieldCount();
    lxw_error error = LXW_NO_ERROR;
    const auto write = [&](size_t row, size_t column, const std::string& utf8, lxw_format* format) {
      const lxw_error e = worksheet_write_string(sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                                                 utf8.c_str(), format);
      if (e != LXW_NO_ERROR && error == LXW_NO_ERROR) error = e;
    };
    for (size_t f = 0; f < fieldCount; ++f) {
      write(0, f, Utf8FromGb(store.FieldName(f)), header);
      const data::FieldType type = store.FieldDefs()[f].type;
      worksheet_set_column(sheet, static_cast<lxw_col_t>(f), static_cast<lxw_col_t>(f),
                           type == data::FieldType::Memo ? 30 : 14, text);
    }
    worksheet_freeze_panes(sheet, 1, 0);
    for (size_t r = 0; r < rows.size(); ++r) {
      if ((r & 0x3FFF) == 0) platform::ReportProgress(r, rows.size());
      for (size_t f = 0; f < fieldCount; ++f) write(r + 1, f, CellText(store.TextAt(rows[r], f)), text);
    }
    if (error != LXW_NO_ERROR) Fail(path, lxw_strerror(error));
    if (const lxw_error closed = workbook.Close(); closed != LXW_NO_ERROR) Fail(path, lxw_strerror(closed));
  }
  // Copied into place a piece at a time: the workbook of a million contacts is 200 MB.
  platform::FileReader made(publicfunction::ToGb(file));
  platform::WriteFileAtomic(path, [&made](const platform::ByteSink& write) {
    std::string piece(size_t{4} << 20, '\0');
    while (const size_t got = made.Read(piece.data(), piece.size())) write(std::string_view(piece.data(), got));
  });
}

}  // namespace exchange
