#pragma once

struct CommandLine;
class DataFolder;

// One page of the extended search, or every page with --all.
int runSearch(const CommandLine& line, const DataFolder& folder);
