// The slide renderer: a slide's background, its master's and layout's shapes
// and its own, drawn through the painter in slide EMUs.
#pragma once

#include "bridge.hpp"

#include "painter.hpp"
#include "renderer.hpp"

#include <string>
#include <vector>

namespace raster {

namespace py = pybind11;

// The slide drawn onto the painter's page (its whole size); what could not be
// drawn is appended to `warnings`, one short phrase each.  `deck` keeps what the
// deck's next slides can reuse.
void draw_slide(const bridge::Call& c, py::handle prs, py::handle slide, Painter& painter,
                std::vector<std::string>& warnings, DeckCache& deck);

}  // namespace raster
