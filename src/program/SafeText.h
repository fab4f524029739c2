#pragma once

#include <string>
#include <string_view>

// Texts from the supply file as the terminal and the printout show them.
namespace program {

// UTF-8 text that may be shown beside other columns: every control character (C0 but the line
// feed, DEL, C1) and every Unicode bidi control becomes U+FFFD, so text from the file can
// neither steer a terminal nor reorder the columns around it.
std::string safe_to_show(std::string_view utf8);

}  // namespace program
