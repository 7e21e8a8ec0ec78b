#pragma once

#include <memory>

#include <glib-object.h>

namespace orvane {

struct GObjectUnref {
    void operator()(gpointer object) const
    {
        if (object)
            g_object_unref(object);
    }
};

// Owns one reference of a GObject.
template<typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

}
