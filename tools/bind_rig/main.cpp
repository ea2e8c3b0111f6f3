// bind_rig DONOR TARGET: writes assets/characters/TARGET/rigged.scn from the donor's rigged model
// and the target's tpose.glb, and prints one line.
#include "engine/core/files.hpp"
#include "tools/bind_rig/bind_rig.hpp"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Arguments after the separator, when one is given.
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--") {
      args.erase(args.begin(), args.begin() + long(i) + 1);
      break;
    }
  }
  if (args.size() < 2) {
    std::fprintf(stderr, "uso: bind_rig DONANTE DESTINO (ids de héroe)\n");
    return 2;
  }
  const auto dir = zerav::files::resource_root() / "assets" / "characters";
  const zerav::BindRig::Result r = zerav::BindRig::run(dir, args[0], args[1]);
  std::fprintf(r.code == 0 ? stdout : stderr, "%s\n", r.line.c_str());
  return r.code;
}
