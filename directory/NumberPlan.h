#pragma once
// Which numbering plan reported and typed numbers are read by: the directory's own plan of
// the years before 2008 (the default; numbers are read exactly as the directory always read
// them), or today's plan (2017 area codes, country prefixes, URIs, separators, mobiles).

#include <optional>
#include <string_view>

enum class NumberPlan { directory, today };

// "parts" and "today" as the command lines and the environment give them.
std::optional<NumberPlan> numberPlanNamed(std::string_view name);
const char* numberPlanName(NumberPlan plan);
