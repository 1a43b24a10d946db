#pragma once

#include <glib-object.h>

#include <memory>

namespace velumark::platform::gtk {

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

/// Owns one reference to a GObject.
template <typename T>
using Owned = std::unique_ptr<T, ObjectUnref>;

/// Takes a new reference to a borrowed object.
template <typename T>
Owned<T> add_ref(T* object) {
  return Owned<T>(static_cast<T*>(g_object_ref(object)));
}

}  // namespace velumark::platform::gtk
