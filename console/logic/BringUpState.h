// The bring-up states, by name: what the File menu's steps have done so
// far. One object keeps the state, the frame's bring-up steps
// (IBringUpActions in FrameLogic.h; in the program BringUpSequence): the
// steps move it, the frame and the command rules ask it.
//
//   if (frame.SystemState() == kStateNamingService) ...   // 2: naming service started
//
// The path is kStateNothing -> kStateSettingsChecked -> kStateNamingService
// -> (kStateClientModules when the machine numbers of distribution.ini do
// not sum to 0) -> kStateServerModules -> kStateStarted, and from
// kStateNamingService .. kStateStarted -> kStateClosed; nothing leads out
// of kStateClosed. Pause simulation alone sets kStatePaused, which no
// bring-up step offers.
#pragma once

// A scoped type, its names used alone: a state is no int and no other kind
// of value.
enum class BringUpState : int {
  kStateNothing = 0,
  kStateSettingsChecked = 1,
  kStateNamingService = 2,
  kStateClientModules = 3,  // or, inside Setup CORBA and Start, a failed subscription
  kStateServerModules = 4,  // or, inside Setup CORBA and Start, connected and subscribed
  kStateStarted = 5,
  kStateClosed = 6,
  kStatePaused = 100,  // pause requested
};
using enum BringUpState;
