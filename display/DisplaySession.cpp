/*
 * Holds the one settings object and one session the display shares.
 */
#include "display/DisplaySession.h"

#include "display/DisplaySettings.h"

DisplaySettings displaySettings;
DisplaySession displaySession;
