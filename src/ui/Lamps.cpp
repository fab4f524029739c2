#include "ui/Lamps.h"

#include <string_view>

#include "supply/Evaluation.h"
#include "ui/WindowTexts.h"
#include "widgets/Color.h"

namespace ui {
namespace {

using supply::Lamp;

widgets::Color lamp_color(Lamp lamp) {
  switch (lamp) {
    case Lamp::Off: return widgets::clDefault;
    case Lamp::Green: return widgets::clGreen;
    case Lamp::Yellow: return widgets::clYellow;
    case Lamp::Red: return widgets::clRed;
  }
  return widgets::clDefault;
}

void show_lamp(widgets::Shape& shape, std::string_view which, Lamp lamp, std::string meaning) {
  shape.set_brush_color(lamp_color(lamp));
  shape.set_accessible_description(meaning);
  // The name already has a colon after `which`, so the one in the meaning becomes a comma. A
  // meaning without one, such as "kein Medikament", stays whole.
  if (auto const colon = meaning.find(": "); colon != std::string::npos) meaning.replace(colon, 2, ", ");
  shape.set_accessible_name(std::string(which) + ": " + meaning);
}

}  // namespace

void show_row_lamp(widgets::Shape& shape, int n, Lamp lamp, std::string meaning) {
  show_lamp(shape, texts::row_lamp_name(n), lamp, std::move(meaning));
}

void show_save_lamp(widgets::Shape& shape, Lamp lamp) {
  show_lamp(shape, texts::kSaveLampName, lamp, supply::save_lamp_description(lamp));
}

}  // namespace ui
