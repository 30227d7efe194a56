#pragma once
// The private subscribers as private export writes them besides vCard and CSV, read back:
// TSV lines of NUMBER <TAB> NAME <TAB> ADDRESS, and a JSON array of objects with "number",
// "name" and "address".

#include <string_view>
#include <vector>

#include "Contact.h"
#include "InputLines.h"

int readTsvContacts(std::string_view bytes, std::vector<Contact>& contacts, InputProblem& problem);
int readJsonContacts(std::string_view bytes, std::vector<Contact>& contacts, InputProblem& problem);
