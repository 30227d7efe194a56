#pragma once
// The directory pass of the search done the plain way, step by step as the format is
// described: for every entry a seek and three small reads in the index, a seek and a read
// in the record file, a fresh key schedule, a table scan per byte and two upper-cased copies
// per text. It is the yardstick for the engine's pass and lives only here.

#include <cstdio>

#include "device/types.h"

// Matches of keyword in the names and addresses of every entry.
int literalSearchPass(FILE* index, FILE* records, const char* key, int keyLength, LPCWSTR keyword);
