#pragma once

struct CommandLine;
class DataFolder;

// private import FILE|-: every number of every contact that the private store can hold
// becomes a private subscriber; what cannot be stored is listed with the reason.
int runPrivateImport(const CommandLine& line, const DataFolder& folder);
