#pragma once

#include <glib-object.h>

#include "host/owned_handle.h"

namespace orvane {

inline void free_text_list(GSList* list) { g_slist_free_full(list, g_free); }

using GCharPtr = OwnedHandle<gchar, g_free>;
using GErrorPtr = OwnedHandle<GError, g_error_free>;
using GBytesPtr = OwnedHandle<GBytes, g_bytes_unref>;
using GStrvPtr = OwnedHandle<gchar*, g_strfreev>;
using GUriPtr = OwnedHandle<GUri, g_uri_unref>;
// A list of texts the list owns (gtk_file_chooser_get_filenames...).
using GTextListPtr = OwnedHandle<GSList, free_text_list>;

// Owns one reference of a GObject.
template<typename T>
using GObjectPtr = OwnedHandle<T, g_object_unref>;

}
