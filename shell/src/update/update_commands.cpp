#include "update/update_commands.h"

namespace orvane::update {

Result<Json> update_check(App&, std::string const&) { return make_error("업데이트 확인 실패: 아직 구현되지 않았습니다"); }
Result<Json> update_install(App&, std::string const&) { return make_error("업데이트 설치 실패: 아직 구현되지 않았습니다"); }
Result<Json> update_restart(App&) { return make_error("업데이트 재시작은 아직 구현되지 않았습니다"); }

}
