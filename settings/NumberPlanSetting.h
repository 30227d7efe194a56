#pragma once
// Which numbering plan the program reads numbers by: the registry value "NumberPlan"
// (REG_DWORD) of the program's key, 1 for today's plan. Absent, 0 or anything else is the
// directory's own plan, so that a device that never set it behaves as it always did. It is
// kept apart from the settings record, whose start-up read writes defaults when a value is
// missing.

#include "directory/NumberPlan.h"

// Read anew at every call: the desktop window's phone panel may change it at any time.
NumberPlan readNumberPlanSetting();
// 1 when written, else 0.
int writeNumberPlanSetting(NumberPlan plan);
