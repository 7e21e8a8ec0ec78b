#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <sys/stat.h>
#include <sys/types.h>

namespace orvane {

enum class WriteStage { Create, Write, Rename };

struct AtomicWriteFailure {
    WriteStage stage;
    std::string cause; // the system's message
    int code { 0 };    // the system's error number
};

enum class ExistingTarget { Replace, Keep };

struct AtomicWriteOptions {
    // The temporary file, beside the target; empty means "<target>.part".
    std::filesystem::path part;
    // Keep: a target that exists at the rename is never replaced; the rename stage fails with EEXIST.
    ExistingTarget existing { ExistingTarget::Replace };
    // Set for files that must not be readable by others, whatever the umask or a left-over part file says.
    std::optional<mode_t> mode;
    // Told the finished part file's status just before the rename, to record the file in the same
    // step; a text it answers fails the write at the rename stage, and the part file is removed.
    std::function<std::optional<std::string>(struct stat const&)> before_rename;
};

// Writes to "<target>.part", fsyncs it, then renames it over the target, so a crash leaves either the
// old file or the new one whole. The ".part" file is removed when a step fails.
std::optional<AtomicWriteFailure> write_file_atomically(std::filesystem::path const& target, std::string_view bytes);
std::optional<AtomicWriteFailure> write_file_atomically(std::filesystem::path const& target, std::string_view bytes, AtomicWriteOptions const& options);
// The same for the file name in the open folder, so no path is looked up again between the steps.
std::optional<AtomicWriteFailure> write_file_atomically_at(int folder, std::string const& name, std::string_view bytes, AtomicWriteOptions const& options);

}
