#include "lib/dispatcher.h"

namespace orvane {

bool invoke_dispatcher(App&, stt::RtState&, CommandRequest, Responder)
{
    // FIXME: The command table is not built yet.
    return false;
}

}
