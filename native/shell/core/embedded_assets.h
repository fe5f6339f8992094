#pragma once
// Defined by the source that the asset generator writes at build time
// (the CMake function tervox_embed_assets).
#include "shell/core/assets.h"

namespace shell {

const AssetTable& embedded_assets();
const WindowIcon& default_window_icon();

}  // namespace shell
