// Moments inside a hero's action clips, from the optional rigged.markers.json beside the rig
// (only "cancel_open" is read today). Read once per hero and process.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace zerav::ClipMarkers {

using Markers = std::map<std::string, std::map<std::string, double, std::less<>>, std::less<>>;

// Action to marker to seconds; empty when the file is missing or malformed.
const Markers& of(std::string_view hero);
// The marker's seconds, or -1 when it is missing or not a number.
double time(std::string_view hero, std::string_view action, std::string_view marker);
// Parses a marker file's text (for tests and tools).
Markers parse(std::string_view text);

}  // namespace zerav::ClipMarkers
