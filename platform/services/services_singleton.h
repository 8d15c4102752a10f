#pragma once

// The libraries call the services from static initialisers and from destructors at exit, so the state of a service is
// made on first use and never destroyed.
template <class STATE>
STATE& services_singleton() {
  static STATE& s_state = *new STATE;
  return s_state;
}
