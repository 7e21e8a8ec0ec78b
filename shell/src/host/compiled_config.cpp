/*
 * Parses the embedded app.json on first use; malformed text yields a discarded value, not an
 * exception.
 */
#include "host/compiled_config.h"

#include "host/assets/embedded_assets.h"

namespace orvane {

Json const& compiled_config()
{
    static Json const config = Json::parse(embedded_file("app.json"), nullptr, false);
    return config;
}

}
