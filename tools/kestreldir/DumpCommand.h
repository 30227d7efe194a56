#pragma once

struct CommandLine;
class DataFolder;

// Every directory entry of an area in index order, as TSV that build reads back or as JSON
// lines.
int runDump(const CommandLine& line, const DataFolder& folder);
