// Fails a call of libvek's signal service on request. Linking the target vek_signal_double puts it
// in front of the real one, also for the drivers that the test program loads.
#pragma once

/// Makes the n-th call of sqlohsig from now on, counted from 1, give `failure` and do nothing.
void failSignalCall(int nth, int failure);
