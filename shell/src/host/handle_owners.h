#pragma once

// Owners for the C libraries' handles, so no code releases one by hand. Each alias frees its
// handle the way the library asks; a null handle is never passed to the release function.

#include <memory>

#include <curl/curl.h>
#include <glib-object.h>
#include <openssl/bio.h>
#include <openssl/x509.h>
#include <sqlite3.h>

namespace orvane {

template<auto release>
struct ReleaseWith {
    template<typename T>
    void operator()(T* handle) const
    {
        release(handle);
    }
};

template<typename T, auto release>
using OwnedHandle = std::unique_ptr<T, ReleaseWith<release>>;

using CurlEasy = OwnedHandle<CURL, curl_easy_cleanup>;
using CurlUrl = OwnedHandle<CURLU, curl_url_cleanup>;
using CurlMulti = OwnedHandle<CURLM, curl_multi_cleanup>;
using CurlShare = OwnedHandle<CURLSH, curl_share_cleanup>;
using CurlList = OwnedHandle<curl_slist, curl_slist_free_all>;
// Text curl allocated (curl_url_get, curl_easy_escape...).
using CurlText = OwnedHandle<char, curl_free>;

using X509Ptr = OwnedHandle<X509, X509_free>;
using BioPtr = OwnedHandle<BIO, BIO_free>;

using GCharPtr = OwnedHandle<gchar, g_free>;
using GErrorPtr = OwnedHandle<GError, g_error_free>;
using GBytesPtr = OwnedHandle<GBytes, g_bytes_unref>;
using GStrvPtr = OwnedHandle<gchar*, g_strfreev>;
using GUriPtr = OwnedHandle<GUri, g_uri_unref>;

// Owns one reference of a GObject.
template<typename T>
using GObjectPtr = OwnedHandle<T, g_object_unref>;

using SqliteStatement = OwnedHandle<sqlite3_stmt, sqlite3_finalize>;
using SqliteConnection = OwnedHandle<sqlite3, sqlite3_close_v2>;

}
