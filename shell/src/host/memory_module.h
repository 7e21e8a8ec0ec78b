#pragma once

#include <string>
#include <string_view>

#include "host/result.h"

namespace orvane {

// Loads a shared object held in memory, as the dynamic linker would load it from a file, and answers
// the address of its symbol entry. The module stays loaded for the life of the process.
Result<void*> load_memory_module(std::string const& name, std::string_view bytes, char const* entry);

}
