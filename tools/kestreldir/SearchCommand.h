#pragma once

struct CommandLine;
class DataFolder;

// One page of the extended search, or every page with --all.
int runSearch(const CommandLine& line, const DataFolder& folder);
// The same over every area that has directory files (--area all).
int runSearchAllAreas(const CommandLine& line, const DataFolder& folder);
