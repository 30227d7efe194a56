#pragma once
// lookup -: numbers read one a line from standard input, each answered as lookup answers it.

struct CommandLine;
class DataFolder;

int runBatchLookup(const CommandLine& line, const DataFolder& folder);
