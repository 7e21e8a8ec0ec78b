#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace orvane {

enum class WriteStage { Create, Write, Rename };

struct AtomicWriteFailure {
    WriteStage stage;
    std::string cause; // the system's message
};

// Writes to "<target>.part", fsyncs it, then renames it over the target, so a crash leaves either the
// old file or the new one whole. The ".part" file is removed when a step fails. The file is created
// with `mode` (less the umask).
std::optional<AtomicWriteFailure> write_file_atomically(std::filesystem::path const& target, std::string_view bytes, mode_t mode = 0644);

}
