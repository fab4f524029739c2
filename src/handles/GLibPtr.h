#pragma once

#include <glib-object.h>
#include <glib.h>

#include <memory>

// Owners of the handles GLib hands out, for every layer that calls GLib. Header only: a layer
// that includes it already links GLib.
namespace handles {

// Memory GLib allocated for the caller: strings, and arrays whose elements belong elsewhere.
struct GFree {
  void operator()(gpointer memory) const { g_free(memory); }
};
template <typename T>
using GFreePtr = std::unique_ptr<T, GFree>;

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// A list whose cells are freed; the data they point at belongs to someone else.
struct GListFree {
  void operator()(GList* list) const { g_list_free(list); }
};
using GListPtr = std::unique_ptr<GList, GListFree>;

struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GMainLoopUnref {
  void operator()(GMainLoop* loop) const { g_main_loop_unref(loop); }
};
using GMainLoopPtr = std::unique_ptr<GMainLoop, GMainLoopUnref>;

struct GVariantUnref {
  void operator()(GVariant* variant) const { g_variant_unref(variant); }
};
using GVariantPtr = std::unique_ptr<GVariant, GVariantUnref>;

}  // namespace handles
