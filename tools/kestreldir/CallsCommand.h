#pragma once

struct CommandLine;

// calls and calls clear: the device's call log listed with what the call history shows of
// each call, or emptied, through the log's own store.
int runCalls(const CommandLine& line);
