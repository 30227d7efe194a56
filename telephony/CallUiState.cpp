/*
 * The call flow fills this state; the popup reads it and records its window.
 */
#include "telephony/CallUiState.h"

CallUiState callUiState;
