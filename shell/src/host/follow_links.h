#pragma once

namespace orvane {

// Whether opening or watching a path goes on through a symbolic link in its place.
enum class FollowLinks { Yes, No };

}
