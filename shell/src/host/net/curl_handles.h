#pragma once

#include <curl/curl.h>

#include "host/owned_handle.h"

namespace orvane {

using CurlEasy = OwnedHandle<CURL, curl_easy_cleanup>;
using CurlUrl = OwnedHandle<CURLU, curl_url_cleanup>;
using CurlMulti = OwnedHandle<CURLM, curl_multi_cleanup>;
using CurlShare = OwnedHandle<CURLSH, curl_share_cleanup>;
using CurlList = OwnedHandle<curl_slist, curl_slist_free_all>;
// Text curl allocated (curl_url_get, curl_easy_escape...).
using CurlText = OwnedHandle<char, curl_free>;

}
