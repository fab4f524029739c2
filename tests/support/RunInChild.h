#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace testing_support {

// The user and group an ordinary user's work runs as when the tests run as root.
inline constexpr uid_t kOrdinaryUserId = 65534;

enum class ChildUser {
  Same,      // the test's own user
  Ordinary,  // kOrdinaryUserId, without root's power over file permissions
};

// Runs `work` in a forked child as `user` and returns the text it returned. A child that has
// not finished within a few seconds is killed, so a call that blocks fails its test instead of
// hanging it; the text then says so, as it does when the child dies.
std::string run_in_child(std::function<std::string()> const& work, ChildUser user = ChildUser::Same);

}  // namespace testing_support
