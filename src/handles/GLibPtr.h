#pragma once

#include <glib-object.h>
#include <glib.h>

#include <memory>

// Owners of the handles GLib hands out, for every layer that calls GLib. Header only: a layer
// that includes it already links GLib.
namespace handles {

// Gives a handle back with the C function that owns its kind of handle.
template <auto release>
struct Release {
  template <typename T>
  void operator()(T* handle) const {
    release(handle);
  }
};
// A handle of type T that `release` gives back.
template <typename T, auto release>
using Owned = std::unique_ptr<T, Release<release>>;

// Memory GLib allocated for the caller: strings, and arrays whose elements belong elsewhere.
template <typename T>
using GFreePtr = Owned<T, g_free>;
template <typename T>
using GObjectPtr = Owned<T, g_object_unref>;
// A list whose cells are freed; the data they point at belongs to someone else.
using GListPtr = Owned<GList, g_list_free>;
using GErrorPtr = Owned<GError, g_error_free>;
using GMainLoopPtr = Owned<GMainLoop, g_main_loop_unref>;
using GVariantPtr = Owned<GVariant, g_variant_unref>;

}  // namespace handles
