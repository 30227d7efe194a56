#pragma once
// vCard files (2.1, 3.0 and 4.0) as phones and address books write them: folded lines,
// groups, TEL with its types, FN, N, ADR, ORG; quoted-printable values with soft line breaks
// and CHARSET parameters of 2.1 files; UTF-8 otherwise.

#include <string_view>
#include <vector>

#include "Contact.h"
#include "InputLines.h"

// Every card of bytes (line ends and byte-order mark as checkInputLines leaves them). 1, or
// 0 with the first problem and no contacts.
int readVcards(std::string_view bytes, std::vector<Contact>& contacts, InputProblem& problem);
