#include "stt/stt_commands.h"

namespace orvane::stt {

Result<Json> stt_rt_start(App&, RtState&, std::string const&, std::string const&) { return make_error("실시간 받아쓰기는 아직 구현되지 않았습니다"); }
Result<Json> stt_rt_stop(RtState&) { return make_error("실시간 받아쓰기는 아직 구현되지 않았습니다"); }

}
