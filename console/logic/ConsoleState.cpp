/*
 * Defines the console-wide globals with their start values; the ramp starts as the default ramp in
 * order.
 */
#include "ConsoleState.h"

std::string g_AppTitle;
bool g_bDataLoaded = false;
ColorRef g_ColorRamp[5] = {kColorRampDefault[0], kColorRampDefault[1], kColorRampDefault[2],
                           kColorRampDefault[3], kColorRampDefault[4]};

// Reversed maps out[0] to default 4 and out[4] to default 0, while the middle colour stays in
// place.
void CopyDefaultRamp(ColorRef out[5], bool reversed)
{
  for (int i = 0; i < 5; ++i)
    out[i] = kColorRampDefault[reversed ? 4 - i : i];
}

ToolMode g_nToolMode = kToolZoomBox;
int g_nODStep = 0;
int g_nPathModeOn = 1;
PathModeKind g_nPathModeKind = kPathModeNone;
int g_nODOriginNode = 0;
int g_nODDestinationNode = 0;
int g_nOriginZone = 1;
int g_nDestinationZone = 2;
