/*
 * Defines the one shared view record and the row buffer.
 */
#include "common/view_state.h"

ViewState view_state;
RowBuffer row_buffer;
