// The slide renderer: a slide's background, its master's and layout's shapes
// and its own, drawn through the painter in slide EMUs.
#pragma once

#include "bridge.hpp"

#include <string>
#include <vector>

namespace raster {

namespace py = pybind11;

// The slide as a PIL image `width` x `height` pixels; what could not be drawn
// is appended to `warnings`, one short phrase each.
py::object draw_slide(const bridge::Call& c, py::handle prs, py::handle slide, int width, int height,
                      std::vector<std::string>& warnings);

}  // namespace raster
