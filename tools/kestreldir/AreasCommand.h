#pragma once

struct CommandLine;
class DataFolder;

// The area-code table with each area's data state and entry count.
int runAreas(const CommandLine& line, const DataFolder& folder);
