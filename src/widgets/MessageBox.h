#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "widgets/Activation.h"
#include "widgets/RgbaImage.h"

namespace widgets {

// The program's modal boxes of a text and a row of buttons, as GTK's alerts, over the window
// whose activation `over` follows, carrying its icon `icon` (none when null or empty); each
// waits until it is closed. The caption is the box's
// title, and with it the box's name for a screen reader. The text stands as given, line by
// line. A button's label marks its mnemonic with "_".

// A box that tells of an error, with one button "_OK", the default.
void message_box(Activation& over, RgbaImage const* icon, std::string_view caption, std::string_view text);

// A box that asks, with `buttons` from left to right; returns the chosen button's index. The
// button at `cancel` is the default, holds the focus, and is also chosen by Escape and by
// closing the box.
std::size_t question_box(Activation& over, RgbaImage const* icon, std::string_view caption, std::string_view text,
                         std::vector<std::string_view> const& buttons, std::size_t cancel);

// Replaces the message box by a recorder, so tests see what a user would be told without
// a modal loop; an empty function restores the real box.
using MessageBoxRecorder = std::function<void(std::string_view caption, std::string_view text)>;
void set_message_box_recorder(MessageBoxRecorder recorder);

// The same for the question box: the recorder gives the index of the button it chooses.
using QuestionBoxRecorder = std::function<std::size_t(std::string_view caption, std::string_view text,
                                                      std::vector<std::string_view> const& buttons)>;
void set_question_box_recorder(QuestionBoxRecorder recorder);

}  // namespace widgets
