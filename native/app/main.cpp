#include "app/run.h"

int main() { return tervox::run(); }
