#pragma once
// The program directory and every file the program keeps in it. Names are GB18030 bytes; a
// path is the program directory (with its trailing separator) joined with one of them.

#include <QString>
#include <string>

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
inline const std::string kEmptyListFileName = Gb(u8"空.txt");          // in the list library
inline const std::string kSearchResultsFileName = Gb(u8"搜索结果.txt");  // in the list library
inline const std::string kListFileExtension = Gb(u8".txt");

// The options file: one section, two keys.
inline const std::string kOptionsSection = Gb(u8"选项");
inline const std::string kListNameKey = Gb(u8"列表名");
inline const std::string kCurrentNameKey = Gb(u8"当前姓名");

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

// The program directory: the executable's directory when it can be written; otherwise (a
// system-wide install) the per-user directory, which is created and given the files shipped
// beside the executable that it lacks.
std::string ChooseProgramDirectory(const QString& executableDir, const QString& perUserDir);
std::string ChooseProgramDirectory(const QString& executableDir, const QString& perUserDir,
                                   bool executableDirWritable);
bool CanWriteInto(const QString& directory);

// What a fresh installation needs and start-up creates when missing: the list library, the
// update folder, and a password file holding the scrambled auto-open password. Existing files
// are never touched. Throws platform::Error when the password file cannot be written.
void EnsureProgramFiles(const std::string& programDir);

// The password file's content for a password: the scrambled text and CR LF.
std::string PasswordFileContent(const std::string& plainPassword);

}  // namespace data
