#include "support/Fixtures.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace testing_support {
namespace {

std::string fixture_path(std::string const& name) { return std::string(FIXTURES_DIR) + "/" + name; }

std::map<std::string, std::string>& preloaded_fixtures() {
  static std::map<std::string, std::string> fixtures;
  return fixtures;
}

}  // namespace

std::string read_fixture(std::string const& name) {
  auto const& preloaded = preloaded_fixtures();
  if (auto const found = preloaded.find(name); found != preloaded.end()) return found->second;
  std::string const path = fixture_path(name);
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  if (in) content << in.rdbuf();
  if (!in || in.bad()) throw std::runtime_error("cannot read the fixture " + path);
  return content.str();
}

void preload_fixtures() {
  auto& preloaded = preloaded_fixtures();
  for (auto const& entry : std::filesystem::directory_iterator(FIXTURES_DIR)) {
    if (!entry.is_regular_file()) continue;
    std::string const name = entry.path().filename().string();
    preloaded[name] = read_fixture(name);
  }
}

}  // namespace testing_support
