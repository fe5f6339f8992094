// Turns the permission catalogues and the access table, kept as JSON data
// files, into C++ construction code, the command reference and the page's
// types, and refuses data that breaks the rules the program relies on.
//
// permgen <permissions dir> <access.json> <catalogues.cpp> <access.cpp> [commands.md [commands.gen.ts]]
#include <fstream>
#include <iostream>
#include <iterator>

#include "catalogue.h"
#include "emit.h"
#include "failure.h"

namespace {

void write_if_changed(const std::filesystem::path& path, const std::string& content) {
  std::ifstream in(path, std::ios::binary);
  std::string old((std::istreambuf_iterator<char>(in)), {});
  if (old == content) return;
  std::ofstream out(path, std::ios::binary);
  out << content;
  permgen::require(static_cast<bool>(out), "cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || argc > 7) {
    std::cerr << "usage: permgen <permissions dir> <access.json> <catalogues.cpp> <access.cpp> [commands.md "
                 "[commands.gen.ts]]\n";
    return 2;
  }
  try {
    const permgen::Catalogues all = permgen::read_catalogues(argv[1]);
    const permgen::Access access = permgen::read_access(argv[2], all);
    write_if_changed(argv[3], permgen::emit_catalogues(all));
    write_if_changed(argv[4], permgen::emit_access(access));
    if (argc >= 6) write_if_changed(argv[5], permgen::emit_docs(all, access));
    if (argc == 7) write_if_changed(argv[6], permgen::emit_typescript(all));
  } catch (const permgen::Failure& f) {
    std::cerr << "permgen: " << f.text << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "permgen: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
