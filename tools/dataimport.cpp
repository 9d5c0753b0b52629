#include "dataimport.h"

#include <QFileInfo>
#include <memory>

#include "csv.h"
#include "datafile.h"
#include "error.h"
#include "filesystem.h"
#include "gbtext.h"
#include "programfiles.h"
#include "programlock.h"
#include "publicfunction.h"
#include "recordstore.h"
#include "textrules.h"
#include "vcard.h"

namespace tools {

using publicfunction::Gb;

exchange::ImportSummary ImportIntoDataFile(const std::string& sourcePath, const std::string& dataFile, bool dryRun) {
  const QFileInfo info(publicfunction::ToQString(dataFile));
  const std::string folder = publicfunction::ToGb(info.absolutePath()) + "/";
  // Two writers of one data file would each write over the other's records.
  platform::ProgramLock lock(folder);
  if (!lock.TryLock())
    throw platform::Error(lock.Reason().empty()
                              ? Gb(u8"程序正在使用文件夹 \"") + folder + Gb(u8"\" 中的数据文件, 请先关闭程序再导入")
                              : lock.Reason());

  exchange::ImportSummary read;
  // Whether the file holds cards, looked for in its bytes without keeping them (or an upper-case
  // copy of them) while the reader reads the file again: a large file held twice through its
  // import took more memory than the import itself.
  const bool vCards =
      publicfunction::ContainsBytesIgnoringAsciiCase(platform::ReadWholeFile(sourcePath), "begin:vcard");
  std::vector<exchange::Person> cards;
  exchange::CsvTable table;
  exchange::ColumnMapping mapping;
  std::unique_ptr<exchange::PeopleSource> people;
  if (vCards) {
    exchange::VCards file = exchange::ReadVCardFile(sourcePath);
    cards = std::move(file.people);
    read.damagedCards = file.damaged;
    read.incompleteCards = file.incomplete;
    people = std::make_unique<exchange::PeopleList>(cards);
  } else {
    table = exchange::ReadCsvFile(sourcePath);
    if (table.rows.empty())
      throw platform::Error(Gb(u8"文件 \"") + sourcePath + Gb(u8"\" 中没有联系人"), platform::ErrorCause::BadContent);
    mapping = exchange::GuessMapping(table.header);
    // Row by row: the rows as people all at once took ten times the file.
    people = std::make_unique<exchange::CsvPeople>(table, mapping);
  }

  data::RecordStore store;
  const data::DataFileRead loaded = data::ReadDataFile(store, dataFile);
  if (loaded.state != data::DataFileState::Loaded)
    throw platform::Error(loaded.reason.empty() ? Gb(u8"无法读取数据文件 \"") + dataFile + "\"" : loaded.reason);

  exchange::ImportSummary summary = dryRun ? exchange::CountImport(store, *people) : exchange::ImportPeople(store, *people);
  summary.damagedCards = read.damagedCards;
  summary.incompleteCards = read.incompleteCards;
  if (dryRun || summary.Changed() == 0) return summary;

  // Kept as a save keeps it: the program's data file among its dated backups, any other next to it.
  if (publicfunction::FileNameOfPath(dataFile) == data::kDataFileName)
    data::BackUpDataFile(folder);
  else
    platform::WriteFileAtomic(dataFile + ".bak", platform::ReadWholeFile(dataFile));
  store.SaveToFile(dataFile);
  return summary;
}

}  // namespace tools
