#include "netdiag/proxy_bootstrap.h"

namespace orvane::netdiag {

void apply_system_proxy_at_startup()
{
    // FIXME: Resolve the system proxy; until then the environment's own proxy variables apply.
}

}
