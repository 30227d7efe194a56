#pragma once
// The cores this process may run on (its affinity mask, as taskset or a container's limits
// set it), for the number of threads that share a piece of work: never more threads than
// there are cores to run them.

// At least 1.
int usableCores();
