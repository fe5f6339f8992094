#pragma once
// Wall-clock stamps of a call's stages, for the test program's bench only:
// off unless the program turns them on, and then carried in answers.

namespace shell {

void enable_stage_stamps();
bool stage_stamps_enabled();
// Milliseconds since 1970, as the page's performance.timeOrigin + now().
double wall_ms();

}  // namespace shell
