// What the machine shell asks of the one display window of the process.
#pragma once

// UI thread, the "Display" command, once the machine has made itself the
// drawn machine: open the display window if it is not open, or bring back a
// minimised one.
void ShowDisplay();
