// The identity token of this installation: 16 random bytes as 32 lower-case hex digits, kept in
// `identity.txt` in the user data folder (made once, readable by the user alone) unless a
// `token` argument replaces it for the run. Sent with every account request.
#pragma once

#include "scripts/user_args.hpp"

#include <cstddef>
#include <string>
#include <string_view>

namespace zerav::Identity {

constexpr std::string_view FILE_NAME = "identity.txt";
// Enough for a token and the white space around it; the server keeps 64 characters anyway,
// so a larger file is never read whole.
constexpr size_t READ_LIMIT = 64;
constexpr std::string_view SAVE_WARNING =
    "No se pudo guardar la clave local: el progreso no va a persistir";

// n random bytes from the system's cryptographic source, as 2n lower-case hex digits.
std::string random_hex(size_t bytes);
// The token for this run (the `token` argument, else the file, else a new one saved).
std::string token(const UserArgs::Args& args);

}  // namespace zerav::Identity
