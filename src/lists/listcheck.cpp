#include "listcheck.h"

#include <QDir>
#include <QFileInfo>

#include "filesystem.h"
#include "gbtext.h"
#include "listfile.h"
#include "textrules.h"

namespace lists {

using publicfunction::Gb;

namespace {

// A path as the file system resolves it; as written (made absolute and clean) where it does not
// exist.
QString Resolved(const QString& path) {
  const QFileInfo info(path);
  const QString canonical = info.canonicalFilePath();
  return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// The folder of the file at path, relative to directory: "." directly inside it, beginning with
// ".." (or absolute, on another drive) outside it.
QString FolderRelativeTo(const std::string& path, const std::string& directory) {
  const QString folder = Resolved(QFileInfo(platform::NativePath(path)).absolutePath());
  return QDir(Resolved(platform::NativePath(directory))).relativeFilePath(folder);
}

bool EqualsIgnoringCase(const QString& a, const std::string& b) {
  return a.compare(publicfunction::ToQString(b), Qt::CaseInsensitive) == 0;
}

// The record files' signature, 0xBDE01996 stored low byte first.
constexpr std::string_view kDataPacketSignature = "\x96\x19\xE0\xBD";

bool StartsDocument(std::string_view text) {
  const size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return false;
  const std::string head = publicfunction::LowerCaseAscii(text.substr(start, 16));
  for (const std::string_view opening : {"{\\rtf", "<!doctype", "<html", "<?xml", "%pdf-"})
    if (std::string_view(head).starts_with(opening)) return true;
  return false;
}

bool IsGbLead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

// Text characters among the control codes: tab, line feed, form feed, carriage return, and the
// end-of-file mark old editors put at the end. NUL is judged apart.
bool IsForeignControl(char16_t c) {
  return (c < 0x20 && c != 0 && c != '\t' && c != '\n' && c != '\f' && c != '\r' && c != 0x1A) || c == 0x7F;
}

size_t NulRuns(std::string_view text) {
  size_t runs = 0;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\0' && (i == 0 || text[i - 1] != '\0')) ++runs;
  return runs;
}

// Control characters and bytes that decode in no supported encoding (which ToQString gives as
// the escapes U+DC80..U+DCFF).
size_t ForeignBytes(std::string_view text) {
  const QString decoded = publicfunction::ToQString(text);
  size_t foreign = 0;
  for (qsizetype i = 0; i < decoded.size(); ++i) {
    const char16_t c = decoded[i].unicode();
    const bool paired = i > 0 && decoded[i - 1].isHighSurrogate();
    if (c >= 0xDC80 && c <= 0xDCFF && !paired) {
      const bool lineEnds = i + 1 == decoded.size() || decoded[i + 1] == u'\r' || decoded[i + 1] == u'\n';
      if (!(lineEnds && IsGbLead(static_cast<unsigned char>(c - 0xDC00)))) ++foreign;
    } else if (IsForeignControl(c)) {
      ++foreign;
    }
  }
  return foreign;
}

}  // namespace

bool IsOwnFile(const OwnFiles& own, const std::string& path) {
  const QString relative = FolderRelativeTo(path, own.directory);
  if (relative == QStringLiteral(".")) {
    const QString name = QFileInfo(platform::NativePath(path)).fileName();
    for (const std::string& fileName : own.fileNames)
      if (EqualsIgnoringCase(name, fileName)) return true;
    return false;
  }
  if (relative.startsWith(QStringLiteral("..")) || QDir::isAbsolutePath(relative)) return false;
  const QString top = relative.section(QLatin1Char('/'), 0, 0);
  for (const std::string& folder : own.folderNames)
    if (EqualsIgnoringCase(top, folder)) return true;
  return false;
}

bool IsDirectlyIn(const std::string& path, const std::string& directory) {
  return FolderRelativeTo(path, directory) == QStringLiteral(".");
}

std::optional<NotAList> ContentProblem(std::string_view bytes) {
  if (bytes.starts_with(kDataPacketSignature)) return NotAList::DataPacket;
  const std::string text = DecodeListText(bytes);
  if (StartsDocument(text)) return NotAList::Document;
  if (NulRuns(text) > 1 || ForeignBytes(text) * 10 > text.size()) return NotAList::Binary;
  return std::nullopt;
}

std::string RefusalMessage(const std::string& path, NotAList why) {
  std::string reason;
  switch (why) {
    case NotAList::ProgramFile:
      reason = Gb(u8"是本程序自己的文件");
      break;
    case NotAList::DataPacket:
      reason = Gb(u8"是记录数据文件");
      break;
    case NotAList::Document:
      reason = Gb(u8"是文档 (网页、RTF、XML 或 PDF)");
      break;
    case NotAList::Binary:
      reason = Gb(u8"不是文本文件");
      break;
  }
  return Gb(u8"文件 \"") + path + "\" " + reason + Gb(u8", 不是名单, 不能作为列表打开。") + "\r\n" +
         Gb(u8"当前列表没有改变。");
}

}  // namespace lists
