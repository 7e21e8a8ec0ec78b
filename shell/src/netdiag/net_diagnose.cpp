#include "netdiag/net_diagnose.h"

namespace orvane::netdiag {

Result<Json> net_diagnose(App&, std::string const&) { return make_error("네트워크 진단은 아직 구현되지 않았습니다"); }

}
