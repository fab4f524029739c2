#include <glib.h>

#include <chrono>

#include "window/WindowFixture.h"

namespace window_testing {
namespace {

using namespace std::chrono_literals;

// Where the pointer rests while the window idles: away from it, or on a stock field, whose
// tooltip then shows once.
enum class PointerRest { Away, OnStockField };
class IdleWindowTest : public WindowTest, public testing::WithParamInterface<PointerRest> {};

TEST_P(IdleWindowTest, has_nothing_to_do) {
  write_supply_file(fixture("filled.ini"));
  auto& w = open();
  bool const on_field = GetParam() == PointerRest::OnStockField;
  testing_support::PointerKept const pointer;
  testing_support::move_pointer_to(on_field ? w.row(10).Edit_Vorrat.widget() : nullptr);
  if (on_field) {
    ASSERT_TRUE(pump_until(testing_support::tooltip_shown)) << "no tooltip on the stock field";
  }
  // One-off work after the start (deferred layout, focus, the lists' own timers, a tooltip) is
  // done once no timer is armed and the X server has nothing more to tell.
  ASSERT_TRUE(testing_support::run_until_at_rest()) << "the start never came to rest";
  int busy = 0;
  auto const end = std::chrono::steady_clock::now() + 2000ms;
  while (std::chrono::steady_clock::now() < end) {
    if (g_main_context_iteration(nullptr, FALSE)) ++busy;
    g_usleep(5000);
  }
  EXPECT_EQ(busy, 0);
  EXPECT_EQ(testing_support::tooltip_shown(), on_field);
}

INSTANTIATE_TEST_SUITE_P(PointerRests, IdleWindowTest, testing::Values(PointerRest::Away, PointerRest::OnStockField),
                         [](testing::TestParamInfo<PointerRest> const& rest) {
                           return rest.param == PointerRest::Away ? "pointer_away" : "pointer_on_a_stock_field";
                         });

}  // namespace
}  // namespace window_testing
