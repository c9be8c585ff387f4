/*
 * Hands overflowing real stores to the platform's floating-point error report.
 */
#include "common/arith.h"

#include "pc/platform.h"

// Must not return, being declared noreturn.
void report_store_overflow() { report_floating_point_error(FloatingPointError::overflow); }
