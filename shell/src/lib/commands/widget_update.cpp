/*
 * Rejects every call with a fixed error, ignoring its argument.
 */
#include "lib/commands/widget_update.h"

namespace orvane::commands {

Result<Json> widget_update(std::string const&)
{
    return make_error("이 플랫폼은 홈 화면 위젯 커맨드를 지원하지 않습니다");
}

}
