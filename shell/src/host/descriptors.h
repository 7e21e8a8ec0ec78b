#pragma once

namespace orvane {

// Marks one descriptor close-on-exec, so no program this one starts inherits it.
void set_close_on_exec(int fd);

// Marks every descriptor above standard error close-on-exec. Called right before the program
// replaces itself, so the new image starts with only 0-2 and can bind its fixed port again.
void close_descriptors_on_exec();

}
