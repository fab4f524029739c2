#pragma once

#include <string>

#include "supply/Lamp.h"
#include "widgets/Shape.h"

namespace ui {

// A row's lamp shows its colour and tells a screen reader, by name, which lamp it is and what
// it means ("Ampel 1: gelb, Vorrat reicht 8 bis 30 Tage"); its description is the meaning.
void show_row_lamp(widgets::Shape& shape, int n, supply::Lamp lamp, std::string meaning);

// The same for the save lamp.
void show_save_lamp(widgets::Shape& shape, supply::Lamp lamp);

}  // namespace ui
