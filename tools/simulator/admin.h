#pragma once

// The simulator's admin API, GET or POST /__admin/{action}: set and clear
// faults, reset, set the latency and the published manifest, read request
// counts, the last target of a route and the whole state.

#include "control.h"

#include <httplib.h>

namespace wsim {

// Answers one /__admin request (the action is the first match of the route)
// by changing or reading `control`.
void handleAdmin(const httplib::Request &req, httplib::Response &res, Control &control);

} // namespace wsim
