#pragma once

struct CommandLine;
class DataFolder;

// private export [--format vcard|csv|tsv|json]: the private subscribers in a form that an
// address book (vCard, CSV) or private import (every format) reads back.
int runPrivateExport(const CommandLine& line, const DataFolder& folder);
