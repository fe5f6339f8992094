#pragma once
// "mor-ocr": runs the OCR program beside the main executable on an image and
// answers the first line it prints.
#include "shell/core/plugin.h"

shell::Plugin ocr_plugin();
