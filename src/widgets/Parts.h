#pragma once

#include <gtk/gtk.h>

namespace widgets {

// Where the parts of a dialog go: each part added comes after the ones before it. The holder
// owns what is added.
class Parts {
 public:
  virtual void add(GtkWidget* part) = 0;

 protected:
  Parts() = default;
  Parts(Parts const&) = default;
  Parts& operator=(Parts const&) = default;
  ~Parts() = default;
};

}  // namespace widgets
