// The chart renderer for every kind (render.cpp), added to tessaly.chart's
// namespace beside draw_chart, which keeps its own drawing.
#pragma once

#include "bridge.hpp"

namespace tessaly_chart {

void add_renderer(bridge::ModuleBuilder& m);

}  // namespace tessaly_chart
