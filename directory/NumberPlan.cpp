/*
 * Converts a plan to and from its exact, case-sensitive name; other text gives nullopt.
 */
#include "directory/NumberPlan.h"

std::optional<NumberPlan> numberPlanNamed(std::string_view name) {
  if (name == "parts") return NumberPlan::directory;
  if (name == "today") return NumberPlan::today;
  return std::nullopt;
}

const char* numberPlanName(NumberPlan plan) { return plan == NumberPlan::today ? "today" : "parts"; }
