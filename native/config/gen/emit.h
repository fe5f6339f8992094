#pragma once
// What the generator writes from the catalogues and the access table.
#include <string>

#include "catalogue.h"

namespace permgen {

// The C++ construction code of the catalogues, with each command's
// signature and each event, and of the access table.
std::string emit_catalogues(const Catalogues& all);
std::string emit_access(const Access& a);
// The command and event reference that module and front-end developers work from.
std::string emit_docs(const Catalogues& all, const Access& a);
// Every command's arguments and answer and every event's payload, for the
// page's `invoke`, `listen` and `emit`.
std::string emit_typescript(const Catalogues& all);

}  // namespace permgen
