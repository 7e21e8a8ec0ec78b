#pragma once

// Owners for the C libraries' handles, so no code releases one by hand. Each alias frees its
// handle the way the library asks; a null handle is never passed to the release function. The
// aliases live beside the library they wrap (net/curl_handles.h, glib_handles.h,
// plugins/sql/sqlite_handles.h), so a file includes only the library it uses.

#include <memory>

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

}
