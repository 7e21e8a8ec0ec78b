#include "oauth_loopback/oauth_loopback.h"

namespace orvane::oauth_loopback {

Result<Json> oauth_loopback_start(App&) { return make_error("로그인 리디렉션 수신은 아직 구현되지 않았습니다"); }

}
