#pragma once

#include <string>

namespace app {

// The attribution shown first in the window caption, as the program stores it: scrambled.
const std::string& ScrambledAttribution();

// The caption: the attribution unscrambled, two spaces, the version label's text.
std::string BuildCaption(const std::string& versionLabelText);

}  // namespace app
