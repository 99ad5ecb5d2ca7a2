// Placeholder until the display window exists: the commands record nothing.
#include "display/Display.h"
#include "display/DisplaySettings.h"

DisplaySettings displaySettings;

void ShowDisplay(Machine*) {}
void ShowAboutBox(Machine*) {}
void ForgetDrawnMachine(const Machine*) {}
