#pragma once

#include <glib-object.h>

#include <utility>

namespace handles {

// One handler connected to one signal of one GObject, disconnected when this is destroyed. It
// knows its handler by id, so nothing depends on where the data pointer points. An instance
// that is finalized first takes its handlers with it; a widget that is destroyed first drops
// them; either way nothing is left to disconnect.
class SignalConnection {
 public:
  SignalConnection() = default;
  SignalConnection(gpointer instance, gulong handler_id) noexcept : instance_(instance), handler_id_(handler_id) {
    watch();
  }
  SignalConnection(SignalConnection&& other) noexcept
      : instance_(other.instance_), handler_id_(std::exchange(other.handler_id_, 0)) {
    other.unwatch();
    watch();
  }
  SignalConnection& operator=(SignalConnection&& other) noexcept {
    if (this != &other) {
      disconnect();
      instance_ = other.instance_;
      handler_id_ = std::exchange(other.handler_id_, 0);
      other.unwatch();
      watch();
    }
    return *this;
  }
  SignalConnection(SignalConnection const&) = delete;
  SignalConnection& operator=(SignalConnection const&) = delete;
  ~SignalConnection() { disconnect(); }

  void disconnect() noexcept {
    if (instance_ != nullptr && handler_id_ != 0 && g_signal_handler_is_connected(instance_, handler_id_)) {
      g_signal_handler_disconnect(instance_, handler_id_);
    }
    handler_id_ = 0;
    unwatch();
  }

 private:
  // A weak pointer: GLib clears instance_ when the instance is finalized.
  void watch() noexcept {
    if (instance_ != nullptr) g_object_add_weak_pointer(static_cast<GObject*>(instance_), &instance_);
  }
  void unwatch() noexcept {
    if (instance_ != nullptr) g_object_remove_weak_pointer(static_cast<GObject*>(instance_), &instance_);
    instance_ = nullptr;
  }

  gpointer instance_ = nullptr;
  gulong handler_id_ = 0;
};

// Connects `handler` with `data` to `signal` of `instance`. Only a noexcept handler is accepted:
// an exception must not unwind through GTK's C frames.
enum class Order { Before, After };
template <typename Result, typename... Arguments>
[[nodiscard]] SignalConnection connect_signal(gpointer instance, char const* signal,
                                              Result (*handler)(Arguments...) noexcept, gpointer data,
                                              Order order = Order::Before) {
  // GLib calls the handler through the type it was registered with; GCallback only carries it.
  auto const callback = reinterpret_cast<GCallback>(handler);
  return SignalConnection(instance, g_signal_connect_data(instance, signal, callback, data, nullptr,
                                                          order == Order::After ? G_CONNECT_AFTER : GConnectFlags{}));
}

}  // namespace handles
