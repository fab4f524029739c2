#include <cstdio>

#include "supply/DateTime.h"
#include "ui/ProgramLocation.h"
#include "ui/Tabletten_1.h"
#include "widgets/Application.h"

int main(int argc, char** argv) {
  if (!widgets::init_application(argc, argv)) {
    std::fputs("Tabletten: keine grafische Anzeige erreichbar (ist DISPLAY gesetzt?)\n", stderr);
    return 1;
  }
  ui::TForm_Tabletten Form_Tabletten({supply::local_now, ui::program_directory(), widgets::screen_scale()});
  Form_Tabletten.show();
  widgets::run_application();
  return 0;
}
