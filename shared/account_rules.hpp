// What a user name and a password must be, and the key an account is filed under. The login
// form refuses bad input at once with these messages; the game server applies the same rules.
#pragma once

#include <string>
#include <string_view>

namespace zerav::AccountRules {

constexpr int USER_MIN = 3;
constexpr int USER_MAX = 16;
constexpr int PASSWORD_MIN = 8;
constexpr int PASSWORD_MAX = 128;
constexpr std::string_view USER_RULE =
    "El usuario tiene que tener entre 3 y 16 letras sin tilde, números o guion bajo (_).";
constexpr std::string_view PASSWORD_RULE = "La contraseña tiene que tener al menos 8 caracteres.";
constexpr std::string_view PASSWORD_LONG =
    "La contraseña es demasiado larga (máximo 128 caracteres).";

// "" for a valid name, else USER_RULE. The text is judged untrimmed: blanks are bad characters.
std::string username_problem(std::string_view raw);
// "" for a valid password, else PASSWORD_RULE or PASSWORD_LONG. Lengths count code points.
std::string password_problem(std::string_view raw);
// Names differing only in letter case are one account.
std::string account_key(std::string_view username);

}  // namespace zerav::AccountRules
