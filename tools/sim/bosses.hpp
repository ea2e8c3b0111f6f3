// zerav-sim's boss commands: the checks of the boss catalogue and the balance figures that the
// catalogue's generator (tools/data/gen_bosses.py) sizes the bosses from.
#pragma once

namespace zerav::sim {

// Prints each problem of data/bosses.json as a line; returns how many there were.
int check_bosses();
// Prints, as one JSON object, the balance figures of every level: recommended power, boss bite,
// reference damage per second and the defence constant of mitigation.
int print_balance();

}  // namespace zerav::sim
