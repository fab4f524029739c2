#pragma once

#include <string>
#include <string_view>

namespace testing_support {

// The bytes of a file, or "<missing>" when it cannot be read: for files a test may expect gone.
std::string read_file(std::string const& path);

// Two hexadecimal digits a byte.
std::string hex(std::string_view bytes);

}  // namespace testing_support
