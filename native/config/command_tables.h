#pragma once
// The plugins' command tables held against the catalogues and the access
// table: each row is catalogued with the arguments it reads, each catalogued
// command has a row, and each key the access table allows reaches one.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "config/access.h"
#include "config/permissions.h"
#include "shell/core/plugin.h"

namespace config {

// One line per disagreement, naming the key; empty when all agree. A
// catalogued command the access table refuses needs no row; `rowless` names
// the admitted keys that no module answers on this platform, by design.
std::vector<std::string> command_table_mismatches(const std::vector<shell::Plugin>& plugins,
                                                  const std::map<std::string, CatalogueCommand>& catalogued,
                                                  const AccessTable& access,
                                                  const std::set<std::string>& rowless = {});

}  // namespace config
