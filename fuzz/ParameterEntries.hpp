#pragma once

// The fuzz entries whose inputs also set the queries' parameters (see parameterEntry): each
// checks what holds for the answers on any buffer the reader accepts.

#include "FuzzSupport.hpp"

namespace keldrix::fuzz {

// Percentiles, the CDF, the top k percent and the populated ends of a 1-D buffer.
FuzzEntry lineParametersEntry(std::string name);

// Single 2-D and 3-D boxes and a batch of 2-D boxes of a 2DxP or 3DxP buffer.
FuzzEntry boxParametersEntry(std::string name);

// Grids of 2 to 4 axes over a 2DxP, 3DxP or 4DxP buffer.
FuzzEntry gridParametersEntry(std::string name);

}  // namespace keldrix::fuzz
