// Text bodies and tables, laid out and drawn through the painter.
#pragma once

#include "renderer.hpp"

namespace raster {

// The text of a shape (chain: the shape, then the placeholders it inherits
// from), inside the shape's text rectangle; the painter is at the shape's box.
void draw_text_body(Renderer& r, const std::vector<py::object>& chain, Level level, const Transform& t,
                    const geometry::Outline& outline);

// A table (a:tbl) in a frame of t.w x t.h; the painter is at the frame's box.
void draw_table(Renderer& r, py::handle tbl, const Transform& t);

}  // namespace raster
