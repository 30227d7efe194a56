#pragma once

struct CommandLine;
class DataFolder;

// Parses a number and prints its subscriber. Exit 0 found, 1 not found or not parsed.
int runLookup(const CommandLine& line, const DataFolder& folder);
