#pragma once

namespace widgets {

// Connects to the display; false when there is none.
[[nodiscard]] bool init_application(int& argc, char**& argv);

// Tells the desktop that launched this process that its start is over, for a start that ends
// without a window of its own.
void startup_complete();

// Scale of the screen against 96 DPI, for coordinates and font heights.
double screen_scale();

// Runs the event loop until quit_application().
void run_application();
void quit_application();

}  // namespace widgets
