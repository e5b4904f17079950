#pragma once

namespace sonaux::soak {

// Runs the chaos soak (see soak_chaos.cpp) with `producers` of small messages at `rate` and
// `largeProducers` of large blocks only; 0 when nothing was lost, duplicated, corrupted or refused and
// nothing was left in the object folder.
int chaosSoak(double seconds, int producers, int listeners, double rate, int largeProducers);

}  // namespace sonaux::soak
