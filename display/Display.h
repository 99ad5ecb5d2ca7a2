// What the machine shell asks of the one display window of the process.
#pragma once

class Machine;

// UI thread, the "Display" command: make `machine` the drawn machine and open
// the display window if it is not open.
void ShowDisplay(Machine* machine);

// UI thread, the "About" command: make `machine` the drawn machine and show the
// credits box modally.
void ShowAboutBox(Machine* machine);

// Any thread, from the machine's destruction: if `machine` is the drawn one,
// stop drawing it and close the display.
void ForgetDrawnMachine(const Machine* machine);
