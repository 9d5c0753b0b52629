#include "caption.h"

#include "programfiles.h"
#include "publicfunction.h"

namespace app {

const std::string& ScrambledAttribution() {
  // "rivavaru 直销人脉管理系统 - 记录客户、伙伴与推荐人关系", 54 bytes of GBK, scrambled with the
  // program's key so that the text is not lying in the executable for anyone to change.
  static const std::string kScrambled(
      "\x42\x5B\x5B\x43\x56\x46\x42\x47\x36\x93\xF0\x80\x9B\xAD\x91\x87\xB7\xF6\xBD\xA5\xB7\x8A\xF4"
      "\x82\xD2\x39\x3B\x31\xFD\x88\xA3\xD9\xE5\x88\xFA\xE8\xC0\xC7\xE1\xAA\xF1\xA6\xB2\x8E\x97\x83"
      "\xFD\xB9\xA9\xAE\xE3\x9D\x8E\xFA",
      54);
  return kScrambled;
}

std::string BuildCaption(const std::string& versionLabelText) {
  return publicfunction::ScrambleText(ScrambledAttribution(), data::kScrambleKey) + "  " + versionLabelText;
}

}  // namespace app
