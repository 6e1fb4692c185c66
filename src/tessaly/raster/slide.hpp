// The slide renderer: a slide's background, its master's and layout's shapes
// and its own, drawn through the painter in slide EMUs.
#pragma once

#include "bridge.hpp"

#include "painter.hpp"

#include <string>
#include <vector>

namespace raster {

namespace py = pybind11;

// The slide drawn onto the painter's page (its whole size); what could not be
// drawn is appended to `warnings`, one short phrase each.
void draw_slide(const bridge::Call& c, py::handle prs, py::handle slide, Painter& painter,
                std::vector<std::string>& warnings);

}  // namespace raster
