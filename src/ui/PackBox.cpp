#include "ui/PackBox.h"

#include <string>

#include "supply/NewPack.h"
#include "ui/WindowTexts.h"
#include "widgets/AmountBox.h"

namespace ui {

std::optional<int> ask_pack_amount(widgets::Form& form, std::string_view name, std::string_view stock,
                                   std::optional<int> offered) {
  widgets::AmountQuestion question{
      .caption = texts::pack_caption(name),
      .text = std::string(texts::kPackQuestion),
      .accept = std::string(texts::kPackAdd),
      .cancel = std::string(texts::kPackCancel),
      .minimum = supply::kPackAmountMin,
      .maximum = supply::kPackAmountMax,
      .initial = offered,
      .preview = [stock =
                      std::string(stock)](std::optional<int> amount) { return supply::pack_preview(stock, amount); },
  };
  return widgets::AmountBox(form, std::move(question)).run();
}

}  // namespace ui
