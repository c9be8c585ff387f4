// Rows of points for the engine tests: arrays the engines read, built either
// from explicit points or from a random view mapped as the renderer maps
// columns and rows; and the check that every engine of a row's path gives
// escape_band's bands.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "fractal/engines/row_inputs.h"

struct PointRow {
  std::vector<float> zr, zi, cr, ci;
  int16_t n = 0;
  ArithPath path = ArithPath::real;

  RowInputs inputs() const {
    RowInputs row;
    row.count = static_cast<int>(zr.size());
    row.zr = zr.data(), row.zi = zi.data(), row.cr = cr.data(), row.ci = ci.data();
    row.iterations = n;
    row.path = path;
    return row;
  }
  void add(float zr_, float zi_, float cr_, float ci_) {
    zr.push_back(zr_), zi.push_back(zi_), cr.push_back(cr_), ci.push_back(ci_);
  }
};

// A random view within the bounds no engine may fault on: a centre, a range from
// 10 down to the float limit, either plane, z0 often not 0, a budget from -5 to
// 32767; then `count` consecutive columns of one of its rows.
PointRow random_view_row(std::mt19937_64& rng, ArithPath path, int max_count);

// The bands escape_band gives, with arith_switch set for the row's path.
std::vector<uint8_t> kernel_bands(const PointRow& row);

// Runs every engine of the row's path that this processor can run and fails
// (fatally) at the first point whose band differs from escape_band's, or where
// an engine writes past the row.
void expect_all_engines_agree(const PointRow& row, const std::string& what);
