// Files: the per-user data folder, the resource root, whole-file reads and atomic writes.
// A missing or unreadable file is never fatal: readers return nothing and callers use defaults.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zerav::files {

// The per-user data folder: $XDG_DATA_HOME/zerav, else ~/.local/share/zerav. Created on demand.
std::filesystem::path user_dir();
// Tests point the user folder elsewhere; an empty path restores the default.
void set_user_dir_override(const std::filesystem::path& dir);
// A file inside the user folder. Only plain names are accepted (no separators, no "..").
std::optional<std::filesystem::path> user_file(std::string_view name);

// The folder holding data/ and assets/: $ZERAV_ROOT, else the folder beside the executable that
// holds data/, else the source tree the build came from.
std::filesystem::path resource_root();
void set_resource_root(const std::filesystem::path& dir);
// A path under the resource root; nullopt when `relative` is absolute or climbs out of it.
std::optional<std::filesystem::path> resource_path(std::string_view relative);
bool resource_exists(std::string_view relative);

// The whole file, or nullopt when it is missing or unreadable.
std::optional<std::string> read_text(const std::filesystem::path& path);

enum class Mode { NORMAL, PRIVATE };  // PRIVATE: readable and writable by the user alone
// Writes a temporary file beside the target, flushes it and renames it over the target, so an
// interrupted write leaves the old file whole. Returns false (and logs a line) on failure.
bool write_atomic(const std::filesystem::path& path, std::string_view contents,
                  Mode mode = Mode::NORMAL);

// Tests simulate an interrupted write: the hook runs after the temporary file is written and
// before the rename; returning false abandons the write as a crash would.
void set_before_rename_hook(bool (*hook)());

// User-folder conveniences: a small text file by plain name.
std::optional<std::string> read_user_text(std::string_view name);
bool write_user_text(std::string_view name, std::string_view contents, Mode mode = Mode::NORMAL);

}  // namespace zerav::files
