#pragma once

struct CommandLine;
class DataFolder;

// private list, private add and private delete, with the private editor's rules.
int runPrivateList(const CommandLine& line, const DataFolder& folder);
int runPrivateAdd(const CommandLine& line, const DataFolder& folder);
int runPrivateDelete(const CommandLine& line, const DataFolder& folder);
