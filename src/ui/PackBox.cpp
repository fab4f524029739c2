#include "ui/PackBox.h"

#include <string>

#include "supply/NewPack.h"
#include "widgets/AmountBox.h"

namespace ui {

std::optional<int> ask_pack_amount(widgets::Form& form, std::string_view name, std::string_view stock,
                                   std::optional<int> offered) {
  widgets::AmountQuestion question{
      .caption = "Packung hinzufügen: " + std::string(name),
      .text = "Wie viele Tabletten sind dazugekommen?",
      .accept = "_Hinzufügen",
      .cancel = "_Abbrechen",
      .minimum = supply::kPackAmountMin,
      .maximum = supply::kPackAmountMax,
      .initial = offered,
      .preview = [stock =
                      std::string(stock)](std::optional<int> amount) { return supply::pack_preview(stock, amount); },
  };
  return widgets::AmountBox(form, std::move(question)).run();
}

}  // namespace ui
