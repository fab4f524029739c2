#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "ui/WindowTexts.h"
#include "widgets/Form.h"

namespace ui {

// Asks `question` in a box over `form` with `caption` and `text`; gives the answer of the button chosen.
template <typename Answer, std::size_t Count>
Answer ask(widgets::Form& form, std::string_view caption, std::string_view text,
           texts::Question<Answer, Count> const& question) {
  std::vector<std::string_view> buttons;
  std::size_t cancel = 0;
  for (std::size_t i = 0; i < Count; ++i) {
    buttons.push_back(question.choices[i].text);
    if (question.choices[i].answer == question.cancel) cancel = i;
  }
  std::size_t const chosen = form.question_box(caption, text, buttons, cancel);
  return chosen < Count ? question.choices[chosen].answer : question.cancel;
}

}  // namespace ui
