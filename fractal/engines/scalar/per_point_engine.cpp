/*
 * Turns each point's escape count into its band, finishing one point before the next.
 */
#include "fractal/engines/row_engine.h"

#include "fractal/escape_band.h"

void per_point_engine(const RowInputs& row, uint8_t* bands) {
  const bool fixed = row.path == ArithPath::fixed;
  for (int k = 0; k < row.count; ++k) {
    int16_t count = fixed ? fixed_escape_count(row.zr[k], row.zi[k], row.cr[k], row.ci[k], row.iterations)
                          : real_escape_count(row.zr[k], row.zi[k], row.cr[k], row.ci[k], row.iterations);
    // The band is 0 to 31, so narrowing it to a byte loses nothing.
    bands[k] = static_cast<uint8_t>(band_of_count(count, row.iterations));
  }
}
