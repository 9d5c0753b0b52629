#pragma once
// The program directory and every file the program keeps in it. Names are GB18030 bytes; a
// path is the program directory (with its trailing separator) joined with one of them.

#include <QString>
#include <string>
#include <vector>

#include "gbtext.h"

namespace data {

using publicfunction::Gb;

inline const std::string kDataFileName = Gb(u8"telvo_data.cds");
inline const std::string kScratchFileName = Gb(u8"k.cds");
inline const std::string kOptionsFileName = Gb(u8"选项.ini");
inline const std::string kPasswordFileName = Gb(u8"fy.ygq");
inline const std::string kSearchHistoryFileName = Gb(u8"搜索项.txt");
inline const std::string kCurrentListCopyFileName = Gb(u8"当前名单.txt");
inline const std::string kPrintSheetFileName = Gb(u8"打印名单.rtf");
inline const std::string kListLibraryDirName = Gb(u8"列表管理");
inline const std::string kUpdateDirName = Gb(u8"更新数据");
inline const std::string kBackupDirName = Gb(u8"备份");  // dated copies of the data file
inline const std::string kEmptyListFileName = Gb(u8"空.txt");          // in the list library
inline const std::string kSearchResultsFileName = Gb(u8"搜索结果.txt");  // in the list library
inline const std::string kListFileExtension = Gb(u8".txt");

// The options file: one section, two keys.
inline const std::string kOptionsSection = Gb(u8"选项");
inline const std::string kListNameKey = Gb(u8"列表名");
inline const std::string kCurrentNameKey = Gb(u8"当前姓名");
// Ours alone: the record grid's width, once the user has widened it.
inline const std::string kGridWidthKey = Gb(u8"表格宽度");

// The key of every scrambling call, and the stored password that opens by itself.
inline const std::string kScrambleKey = Gb(u8"rvk318");
inline const std::string kAutoOpenPassword = Gb(u8"579");

// programDir + name.
std::string InProgramDirectory(const std::string& programDir, const std::string& name);
// programDir + "列表管理" + separator + name.
std::string InListLibrary(const std::string& programDir, const std::string& name);
// programDir + "列表管理", without a trailing separator (as the dialogs and the listing want it).
std::string ListLibraryDirectory(const std::string& programDir);

// A directory as the program directory: GB18030, native separators, one trailing separator.
std::string AsProgramDirectory(const QString& directory);

// Where the program keeps its files: the executable's directory when it can be written;
// otherwise (a system-wide install) the per-user directory, which is created. Deciding copies
// nothing: the program first takes its one-program-per-folder lock there, and only the start that
// holds it fills the folder (FillPerUserDirectory), so a second start touches no file.
//
// shippedDir is where the files a fresh installation has (list library, password file, search
// history, help page) lie; empty means the executable's directory, as in the build tree or a
// copied program directory. An executable installed apart from them (in /usr/bin, with them in
// /usr/share/rivavaru) has no program directory beside it: even where it may write (root), its
// folder is the program directory only when it holds a data file the user put there.
struct ProgramDirectory {
  std::string path;      // as AsProgramDirectory gives it
  bool perUser = false;  // the per-user directory was chosen
};
ProgramDirectory ChooseProgramDirectory(const QString& executableDir, const QString& perUserDir);
ProgramDirectory ChooseProgramDirectory(const QString& executableDir, const QString& perUserDir,
                                        bool executableDirWritable, const QString& shippedDir = QString());

// What filling the per-user directory did.
struct CarryOver {
  bool carriedRecords = false;        // the data file was copied this time
  // The executable's directory holds a data file that could not be copied: the per-user
  // directory has none, and starting on an empty store there would bury the records.
  bool recordsLeftBehind = false;
  std::vector<std::string> copied;    // paths of the copies made (GB18030)
  std::vector<std::string> failures;  // one Chinese line per file that could not be copied
};

// Gives the per-user directory what it lacks from the executable's directory. While it holds no
// data file yet, the user's records and everything that goes with them move over: the data file,
// the scratch file, options, password, search history, the current list's copy, the print sheet,
// the list library, the update folder and the backups (subfolders included). Once it holds a
// data file, only the shipped files it lacks are added (the list library's files, the password
// file, the search history). A file already in the per-user directory is never overwritten, and
// every copy can be written by its owner even when the original was read-only. Temporary files
// of a crashed write are not copied. A file that cannot be copied is named in failures; nothing
// throws.
//
// With a shippedDir apart from the executable's directory (an installed system), the shipped
// files come from there, after the user's own; and the executable's directory is a source of the
// user's files only when it holds a data file (/usr/bin is nobody's program directory).
CarryOver FillPerUserDirectory(const QString& executableDir, const QString& perUserDir,
                               const QString& shippedDir = QString());

// What a fresh installation needs and start-up creates when missing: the list library as shipped
// (with the empty default list "空.txt" and "搜索结果.txt"; "空.txt" also when only it is
// missing), the update folder, and a password file holding the scrambled auto-open password.
// Temporary files left by a crash in the program directory, the list library and the backup
// folder are removed. Existing files are never touched. Throws platform::Error when a file
// cannot be written.
void EnsureProgramFiles(const std::string& programDir);

// The password file's content for a password: the scrambled text and CR LF.
std::string PasswordFileContent(const std::string& plainPassword);

}  // namespace data
