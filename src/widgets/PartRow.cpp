#include "widgets/PartRow.h"

namespace widgets {

PartRow::PartRow(Parts& parent, int spacing) : box_(gtk_hbox_new(FALSE, spacing)) { parent.add(box_); }

void PartRow::add(GtkWidget* part) { gtk_box_pack_start(GTK_BOX(box_), part, FALSE, FALSE, 0); }

}  // namespace widgets
