#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "ui/WindowTexts.h"
#include "widgets/Form.h"

namespace ui {

// Asks `question` with `text` over `form` and gives the answer of the button chosen.
template <typename Answer, std::size_t Count>
Answer ask(widgets::Form& form, texts::Question<Answer, Count> const& question, std::string_view text) {
  std::vector<std::string_view> buttons;
  std::size_t cancel = 0;
  for (std::size_t i = 0; i < Count; ++i) {
    buttons.push_back(question.choices[i].text);
    if (question.choices[i].answer == question.cancel) cancel = i;
  }
  std::size_t const chosen = form.question_box(question.caption, text, buttons, cancel);
  return chosen < Count ? question.choices[chosen].answer : question.cancel;
}

}  // namespace ui
