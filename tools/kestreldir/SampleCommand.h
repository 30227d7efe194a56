#pragma once

struct CommandLine;
class DataFolder;

// Lays the sample directory into the data folder.
int runSample(const CommandLine& line, const DataFolder& folder);
