#pragma once
// Contacts of a CSV export with a header row, its columns found by their names as common
// address books write them: a full name ("Name", "Display Name", "Họ tên") or its parts
// ("First Name", "Middle Name", "Last Name"; "Given Name", "Family Name"), every phone column
// ("Phone 1 - Value", "Mobile Phone", "Home Phone", "Số điện thoại", ...; several numbers in
// one cell separated by ":::") and an address ("Address 1 - Formatted", "Home Address",
// "Home Street", "Địa chỉ"; a street followed by the city, state and country of its group:
// "Home City", "Address 1 - Country").

#include <string_view>
#include <vector>

#include "Contact.h"
#include "InputLines.h"

// 1, or 0 with the problem (no header that names a phone column, a row longer than the
// header) and no contacts.
int readCsvContacts(std::string_view bytes, std::vector<Contact>& contacts, InputProblem& problem);

// What a column of a header holds.
enum class ContactColumn { other, name, givenName, middleName, familyName, phone, phoneType, address, street, locality };
ContactColumn contactColumn(std::string_view header);
