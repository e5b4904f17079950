#pragma once

namespace sonaux::soak {

// Runs the chaos soak (see soak_chaos.cpp); 0 when nothing was lost, duplicated, corrupted or refused and
// nothing was left in the object folder.
int chaosSoak(double seconds, int producers, int listeners, double rate);

}  // namespace sonaux::soak
