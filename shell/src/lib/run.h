#pragma once

namespace orvane {

// The start-up road from the process entry to the end of the event loop; answers the exit status.
int run();

}
