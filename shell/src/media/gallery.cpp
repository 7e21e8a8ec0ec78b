/*
 * Refuses each gallery save with a fixed error, ignoring both arguments.
 */
#include "media/gallery.h"

namespace orvane::media {

Result<Json> save_gallery_image(std::string const&, std::string const&)
{
    return make_error("이 플랫폼에서는 갤러리 저장을 지원하지 않습니다");
}

}
