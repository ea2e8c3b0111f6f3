// The data files the server cannot run without (gear stats, rune tables, the region atlas and
// the field spots): each must be present and pass its validator before the server starts (a
// missing rune table, for one, would empty every player's runes on the next save). Also the digests
// of the files both peers read, for the start-up log.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace zerav::server {

// Every problem found, as Spanish lines; empty when the server may start.
std::vector<std::string> check_data();
// (relative path, SHA-256 hex or "(falta)") of every shared data file, in name order.
std::vector<std::pair<std::string, std::string>> data_digests();

}  // namespace zerav::server
