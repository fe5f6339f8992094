// Started by the relaunch test in place of the program: makes the single
// instance's hand-over check and writes what it found to a file.
// Usage: instance_probe <socket> <output file>
#include <filesystem>
#include <fstream>
#include <string>

#include "shell/modules/single_instance/single_instance.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  bool handed_over = shell::hand_over_to_running_instance(argv[1], {"--probe"}, "/");
  std::string tmp = std::string(argv[2]) + ".tmp";
  {
    std::ofstream out(tmp);
    out << (handed_over ? "handed-over" : "started") << "\n";
    if (!out) return 1;
  }
  std::error_code ec;
  std::filesystem::rename(tmp, argv[2], ec);
  return ec ? 1 : 0;
}
