// The player: plays the demo in the current directory.
#include "app/player.h"

int main() { return kelpa::runPlayer(); }
