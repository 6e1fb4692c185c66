// tessaly.chart: clustered columns, lines with markers and pies drawn as
// pixels onto a transparent layer that the slide renderer composites.
//
// Each body below is written as the Python it stands for (given in its
// comment), in the bridge's vocabulary: every module name (ImageDraw,
// find_font, resolve_color, _fmt, ...) is looked up at call time, numbers are
// Python numbers throughout (true division, round ties to even, int versus
// float where it shows), and the methods of _Chart call each other through
// attribute lookup on the instance.
#include "bridge.hpp"
#include "render.hpp"

using namespace bridge;

namespace {

// --- small pieces of Python the bridge does not spell ------------------------

// (int(hexv[0:2], 16), int(hexv[2:4], 16), int(hexv[4:6], 16), 255)
py::object hex_rgba(const Call& c, py::handle hexv) {
    py::object sixteen = integer(16);
    return tuple({c.load("int"_n)({slice(hexv, integer(0), integer(2)), sixteen}),
                  c.load("int"_n)({slice(hexv, integer(2), integer(4)), sixteen}),
                  c.load("int"_n)({slice(hexv, integer(4), integer(6)), sixteen}), integer(255)});
}

// _C + local
py::object ctag(const Call& c, py::handle local) { return add(c.global("_C"_n), local); }
// ".//" + _C + local
py::object anywhere(const Call& c, py::handle local) { return add(add(".//"_n, c.global("_C"_n)), local); }
// qn(name)
py::object qn(const Call& c, py::handle name) {
    py::object fn = c.global("qn"_n);
    return call(fn, {name});
}

// series[key]
py::object key(py::handle record, py::handle name) { return item(record, name); }

// max((max(s["vals"]) for s in self.series if s["vals"]), default=1.0)
py::object largest_value(const Call& c, py::handle self) {
    py::list maxima;
    for (py::object& s : each(attr(self, "series"_n))) {
        py::object vals = key(s, "vals"_n);
        if (truthy(vals)) maxima.append(c.max()({vals}));
    }
    return c.max()({maxima, {"default"_n, real(1.0)}});
}

// max(len(s["vals"]) for s in self.series)
py::object longest_series(const Call& c, py::handle self) {
    py::list lengths;
    for (py::object& s : each(attr(self, "series"_n))) lengths.append(c.len()(key(s, "vals"_n)));
    return c.max()({lengths});
}

// self.axis_rgba or self.text_rgba
py::object axis_or_text_color(py::handle self) {
    py::object colour = attr(self, "axis_rgba"_n);
    return truthy(colour) ? colour : attr(self, "text_rgba"_n);
}

// s["pt_colors"][i] if i in s["pt_colors"] else self._color_of(None, i)
py::object slice_color(py::handle self, py::handle s, py::handle i) {
    py::object pt_colors = key(s, "pt_colors"_n);
    if (contains(pt_colors, i)) return item(pt_colors, i);
    return call_method(self, "_color_of"_n, {Py_None, i});
}

// --- draw_chart ----------------------------------------------------------------

// el.tag.split("}")[1]: the local name of a namespaced element
py::object local_name(py::handle el) { return item(call_method(attr(el, "tag"_n), "split"_n, {"}"_n}), 1); }

// def draw_chart(shape, ctx) -> "bool":
//     from tessaly.shapes import composite, shape_box_px
//     box = shape_box_px(shape, ctx)
//     if box is None or box[2] < 10 or box[3] < 10:
//         return True
//     space = shape.chart._chartSpace
//     plot_area = space.find(".//" + _C + "plotArea")
//     if plot_area is None:
//         return False
//     kinds = [ch for ch in plot_area if ch.tag.split("}")[1] in SUPPORTED]
//     if len(kinds) != 1:
//         return False
//     chart_el = kinds[0]
//     kind = chart_el.tag.split("}")[1]
//     if kind == "barChart":
//         bar_dir = chart_el.find(_C + "barDir")
//         if bar_dir is not None and bar_dir.get("val") != "col":
//             return False
//     lw, lh = max(1, round(box[2])), max(1, round(box[3]))
//     layer = Image.new("RGBA", (lw, lh), (0, 0, 0, 0))
//     c = _Chart(shape, space, chart_el, ctx, layer)
//     try:
//         c.draw(kind)
//     except Exception as e:
//         ctx.warn(f"chart '{shape.name}' render failed ({type(e).__name__}); placeholder")
//         log.debug("chart draw failed", exc_info=True)
//         return False
//     composite(layer, shape, ctx, box)
//     return True
py::object draw_chart(const Call& c) {
    py::handle shape = c["shape"_n], ctx = c["ctx"_n];
    auto imported = import_from("tessaly.shapes"_n, {"composite"_n, "shape_box_px"_n}, c.globals());
    py::object composite = std::move(imported[0]), shape_box_px = std::move(imported[1]);
    py::object box = call(shape_box_px, {shape, ctx});
    if (is_none(box) || lt(item(box, 2), integer(10)) || lt(item(box, 3), integer(10))) return py::bool_(true);
    py::object space = attr(attr(shape, "chart"_n), "_chartSpace"_n);
    py::object plot_area = call_method(space, "find"_n, {anywhere(c, "plotArea"_n)});
    if (is_none(plot_area)) return py::bool_(false);
    py::list kinds;
    for (py::object& child : each(plot_area)) {
        py::object name = local_name(child);
        if (contains(c.global("SUPPORTED"_n), name)) kinds.append(child);
    }
    if (ne(c.len()(kinds), integer(1))) return py::bool_(false);
    py::object chart_el = item(kinds, 0);
    py::object kind = local_name(chart_el);
    if (eq(kind, "barChart"_n)) {
        py::object bar_dir = call_method(chart_el, "find"_n, {ctag(c, "barDir"_n)});
        if (!is_none(bar_dir) && ne(call_method(bar_dir, "get"_n, {"val"_n}), "col"_n)) return py::bool_(false);
    }
    py::object lw = c.max()({integer(1), c.round()({item(box, 2)})});
    py::object lh = c.max()({integer(1), c.round()({item(box, 3)})});
    py::object image_new = attr(c.global("Image"_n), "new"_n);
    py::object layer = call(image_new, {"RGBA"_n, tuple({lw, lh}), tuple({integer(0), integer(0), integer(0), integer(0)})});
    py::object chart_cls = c.global("_Chart"_n);
    py::object chart = call(chart_cls, {shape, space, chart_el, ctx, layer});
    py::object failed = try_except(
        [&] {
            call_method(chart, "draw"_n, {kind});
            return py::object();
        },
        PyExc_Exception,
        [&](py::handle e) -> py::object {
            py::object type_name = attr(type_of(e), "__name__"_n);
            py::object message = fstring({"chart '"_n, field(attr(shape, "name"_n)), "' render failed ("_n,
                                          field(type_name), "); placeholder"_n});
            call_method(ctx, "warn"_n, {message});
            call_method(c.global("log"_n), "debug"_n, {"chart draw failed"_n, {"exc_info"_n, Py_True}});
            return py::bool_(false);
        });
    if (failed) return failed;
    call(composite, {layer, shape, ctx, box});
    return py::bool_(true);
}

// --- _Chart: construction and reading the chart part ---------------------------

// def __init__(self, shape, space, chart_el, ctx, layer):
//     self.shape = shape; self.space = space; self.el = chart_el; self.ctx = ctx; self.layer = layer
//     self.draw_ = ImageDraw.Draw(layer)
//     self.text_rgba = self._default_text_color()
//     self.accents = [ctx.theme.colors.get("accent" + str(i), "808080") for i in range(1, 7)]
//     self.series = self._read_series()
py::object chart_init(const Call& c) {
    py::handle self = c["self"_n], ctx = c["ctx"_n], layer = c["layer"_n];
    set_attr(self, "shape"_n, c["shape"_n]);
    set_attr(self, "space"_n, c["space"_n]);
    set_attr(self, "el"_n, c["chart_el"_n]);
    set_attr(self, "ctx"_n, ctx);
    set_attr(self, "layer"_n, layer);
    py::object draw = attr(c.global("ImageDraw"_n), "Draw"_n);
    set_attr(self, "draw_"_n, call(draw, {layer}));
    set_attr(self, "text_rgba"_n, call_method(self, "_default_text_color"_n));
    py::list accents;
    for (py::object& i : each(c.range()({integer(1), integer(7)}))) {
        py::object colors = attr(attr(ctx, "theme"_n), "colors"_n);
        accents.append(call_method(colors, "get"_n, {add("accent"_n, c.str()(i)), "808080"_n}));
    }
    set_attr(self, "accents"_n, accents);
    set_attr(self, "series"_n, call_method(self, "_read_series"_n));
    return py::none();
}

// def _default_text_color(self):
//     rgba = self._el_text_color(self.space.find(_C + "txPr"))
//     if rgba:
//         return rgba
//     hexv = self.ctx.theme.scheme_rgb("tx1") or "000000"
//     return (int(hexv[0:2], 16), int(hexv[2:4], 16), int(hexv[4:6], 16), 255)
py::object default_text_color(const Call& c) {
    py::handle self = c["self"_n];
    py::object rgba = call_method(self, "_el_text_color"_n,
                                  {call_method(attr(self, "space"_n), "find"_n, {ctag(c, "txPr"_n)})});
    if (truthy(rgba)) return rgba;
    py::object hexv = or_else(call_method(attr(attr(self, "ctx"_n), "theme"_n), "scheme_rgb"_n, {"tx1"_n}), "000000"_n);
    return hex_rgba(c, hexv);
}

// def _el_text_color(self, el):
//     """Text color from an element's (nested) txPr/defRPr solidFill, or None."""
//     if el is None:
//         return None
//     sf = el.find(".//" + qn("a:defRPr") + "/" + qn("a:solidFill"))
//     if sf is None or len(sf) == 0:
//         return None
//     return resolve_color(sf[0], self.ctx)
py::object el_text_color(const Call& c) {
    py::handle self = c["self"_n], el = c["el"_n];
    if (is_none(el)) return py::none();
    py::object path = add(add(".//"_n, qn(c, "a:defRPr"_n)), "/"_n);
    path = add(path, qn(c, "a:solidFill"_n));
    py::object sf = call_method(el, "find"_n, {path});
    if (is_none(sf) || eq(c.len()(sf), integer(0))) return py::none();
    py::object resolve = c.global("resolve_color"_n);
    return call(resolve, {item(sf, 0), attr(self, "ctx"_n)});
}

// def _color_of(self, spPr_el, fallback_idx: "int"):
//     if spPr_el is not None:
//         sf = spPr_el.find(qn("a:solidFill"))
//         if sf is not None and len(sf):
//             rgba = resolve_color(sf[0], self.ctx)
//             if rgba:
//                 return rgba
//     hexv = self.accents[fallback_idx % len(self.accents)]
//     return (int(hexv[0:2], 16), int(hexv[2:4], 16), int(hexv[4:6], 16), 255)
py::object color_of(const Call& c) {
    py::handle self = c["self"_n], sp_pr = c["spPr_el"_n];
    if (!is_none(sp_pr)) {
        py::object sf = call_method(sp_pr, "find"_n, {qn(c, "a:solidFill"_n)});
        if (!is_none(sf) && truthy(c.len()(sf))) {
            py::object resolve = c.global("resolve_color"_n);
            py::object rgba = call(resolve, {item(sf, 0), attr(self, "ctx"_n)});
            if (truthy(rgba)) return rgba;
        }
    }
    py::object accents = attr(self, "accents"_n);
    py::object hexv = item(accents, mod(c["fallback_idx"_n], c.len()(accents)));
    return hex_rgba(c, hexv);
}

// def _read_series(self):
//     out = []
//     for si, ser in enumerate(self.el.findall(_C + "ser")):
//         name, cats, vals = _series_cache(ser)
//         color = self._color_of(ser.find(_C + "spPr"), si)
//         pt_colors = {}
//         for dpt in ser.findall(_C + "dPt"):
//             idx_el = dpt.find(_C + "idx")
//             if idx_el is None:
//                 continue
//             pt_colors[int(idx_el.get("val"))] = self._color_of(dpt.find(_C + "spPr"), int(idx_el.get("val")))
//         dlbls = ser.find(_C + "dLbls")
//         labels = False
//         if dlbls is not None:
//             labels = any(e.get("val") == "1" for e in dlbls.iter(_C + "showVal"))
//         label_rgba = self._el_text_color(dlbls)
//         out.append({"name": name, "cats": cats, "vals": vals, "color": color,
//                     "pt_colors": pt_colors, "labels": labels, "label_rgba": label_rgba})
//     return out
py::object read_series(const Call& c) {
    py::handle self = c["self"_n];
    py::list out;
    for (py::object& pair : each(c.enumerate()({call_method(attr(self, "el"_n), "findall"_n, {ctag(c, "ser"_n)})}))) {
        auto [si, ser] = unpack<2>(pair);
        auto [name, cats, vals] = unpack<3>(c.load("_series_cache"_n)(ser));
        py::object color = call_method(self, "_color_of"_n, {call_method(ser, "find"_n, {ctag(c, "spPr"_n)}), si});
        py::dict pt_colors;
        for (py::object& dpt : each(call_method(ser, "findall"_n, {ctag(c, "dPt"_n)}))) {
            py::object idx_el = call_method(dpt, "find"_n, {ctag(c, "idx"_n)});
            if (is_none(idx_el)) continue;
            // The value is evaluated before the key, as in `d[k] = v`.
            py::object value = call_method(self, "_color_of"_n, {call_method(dpt, "find"_n, {ctag(c, "spPr"_n)}),
                                                                 c.int_()(call_method(idx_el, "get"_n, {"val"_n}))});
            set_item(pt_colors, c.int_()(call_method(idx_el, "get"_n, {"val"_n})), value);
        }
        py::object dlbls = call_method(ser, "find"_n, {ctag(c, "dLbls"_n)});
        bool labels = false;
        if (!is_none(dlbls)) {
            for (py::object& e : each(call_method(dlbls, "iter"_n, {ctag(c, "showVal"_n)}))) {
                if (eq(call_method(e, "get"_n, {"val"_n}), "1"_n)) {
                    labels = true;
                    break;
                }
            }
        }
        py::object label_rgba = call_method(self, "_el_text_color"_n, {dlbls});
        py::dict record;
        record["name"_n] = name;
        record["cats"_n] = cats;
        record["vals"_n] = vals;
        record["color"_n] = color;
        record["pt_colors"_n] = pt_colors;
        record["labels"_n] = py::bool_(labels);
        record["label_rgba"_n] = label_rgba;
        out.append(record);
    }
    return out;
}

// def _has_legend(self):
//     leg = self.space.find(".//" + _C + "legend")
//     if leg is None:
//         return None
//     pos = leg.find(_C + "legendPos")
//     return "r" if pos is None else pos.get("val")
py::object has_legend(const Call& c) {
    py::object leg = call_method(attr(c["self"_n], "space"_n), "find"_n, {anywhere(c, "legend"_n)});
    if (is_none(leg)) return py::none();
    py::object pos = call_method(leg, "find"_n, {ctag(c, "legendPos"_n)});
    if (is_none(pos)) return borrow("r"_n);
    return call_method(pos, "get"_n, {"val"_n});
}

// def _title(self):
//     """(text, rgba|None) of the chart title, or (None, None)."""
//     title = self.space.find(".//" + _C + "chart" + "/" + _C + "title")
//     if title is None:
//         return None, None
//     texts = [t.text for t in title.findall(".//" + qn("a:t")) if t.text]
//     rgba = None
//     for rpr in title.findall(".//" + qn("a:rPr")):
//         sf = rpr.find(qn("a:solidFill"))
//         if sf is not None and len(sf):
//             rgba = resolve_color(sf[0], self.ctx)
//             break
//     return (" ".join(texts) if texts else None), (rgba or self._el_text_color(title))
py::object chart_title(const Call& c) {
    py::handle self = c["self"_n];
    py::object C = c.global("_C"_n);
    py::object path = add(add(add(add(add(".//"_n, C), "chart"_n), "/"_n), C), "title"_n);
    py::object title = call_method(attr(self, "space"_n), "find"_n, {path});
    if (is_none(title)) return tuple({Py_None, Py_None});
    py::list texts;
    for (py::object& t : each(call_method(title, "findall"_n, {add(".//"_n, qn(c, "a:t"_n))}))) {
        py::object text = attr(t, "text"_n);
        if (truthy(text)) texts.append(text);
    }
    py::object rgba = py::none();
    for (py::object& rpr : each(call_method(title, "findall"_n, {add(".//"_n, qn(c, "a:rPr"_n))}))) {
        py::object sf = call_method(rpr, "find"_n, {qn(c, "a:solidFill"_n)});
        if (!is_none(sf) && truthy(c.len()(sf))) {
            py::object resolve = c.global("resolve_color"_n);
            rgba = call(resolve, {item(sf, 0), attr(self, "ctx"_n)});
            break;
        }
    }
    py::object text = truthy(texts) ? call_method(" "_n, "join"_n, {texts}) : py::none();
    py::object colour = truthy(rgba) ? rgba : call_method(self, "_el_text_color"_n, {title});
    return tuple({text, colour});
}

// def font(self, pt: "float"):
//     px = max(1, round(self.ctx.LY(pt * EMU_PER_PT)))
//     f, _ = find_font(self.ctx.theme.minor_font, px)
//     return f
py::object chart_font(const Call& c) {
    py::handle self = c["self"_n];
    py::object ctx = attr(self, "ctx"_n);
    py::object ly = call_method(ctx, "LY"_n, {mul(c["pt"_n], c.global("EMU_PER_PT"_n))});
    py::object px = c.max()({integer(1), c.round()({ly})});
    py::object find_font = c.global("find_font"_n);
    auto [f, faux_bold] = unpack<2>(call(find_font, {attr(attr(attr(self, "ctx"_n), "theme"_n), "minor_font"_n), px}));
    return f;
}

// def text(self, xy, s, f, anchor="la", fill=None):
//     self.draw_.text(xy, s, font=f, fill=fill or self.text_rgba, anchor=anchor)
py::object chart_text(const Call& c) {
    py::handle self = c["self"_n], fill = c["fill"_n];
    py::object text = attr(attr(self, "draw_"_n), "text"_n);
    py::object colour = truthy(fill) ? borrow(fill) : attr(self, "text_rgba"_n);
    call(text, {c["xy"_n], c["s"_n], {"font"_n, c["f"_n]}, {"fill"_n, colour}, {"anchor"_n, c["anchor"_n]}});
    return py::none();
}

// --- _Chart.draw: the layout ---------------------------------------------------

// def draw(self, kind):
//     w, h = self.layer.size
//     pad = h * 0.04
//     top = pad
//     title, title_rgba = self._title()
//     f_title = self.font(12)
//     f_lbl = self.font(9)
//     if title:
//         self.text((w / 2, top), title, f_title, anchor="ma", fill=title_rgba)
//         top += f_title.size * 1.6
//     legend = self._has_legend()
//     self.legend_rgba = self._el_text_color(self.space.find(".//" + _C + "legend"))
//     self.axis_rgba = (self._el_text_color(self.space.find(".//" + _C + "catAx"))
//                       or self._el_text_color(self.space.find(".//" + _C + "valAx")))
//     bottom = h - pad
//     right = w - pad
//     if legend == "b":
//         bottom -= f_lbl.size * 2.2
//     elif legend == "r":
//         names = [s["name"] or "" for s in self.series]
//         if kind == "pieChart" and self.series:
//             names = self.series[0]["cats"]
//         leg_w = max((f_lbl.getlength(n) for n in names), default=0) + f_lbl.size * 1.6
//         right -= leg_w + pad
//     plot = (pad, top, right, bottom)
//     if kind == "pieChart":
//         self._draw_pie(plot)
//     elif kind == "barChart":
//         self._draw_columns(plot, f_lbl)
//     else:
//         self._draw_line(plot, f_lbl)
//     if legend:
//         self._draw_legend(legend, kind, plot, f_lbl, w, h, pad)
py::object chart_draw(const Call& c) {
    py::handle self = c["self"_n], kind = c["kind"_n];
    auto [w, h] = unpack<2>(attr(attr(self, "layer"_n), "size"_n));
    py::object pad = mul(h, real(0.04));
    py::object top = pad;
    auto [title, title_rgba] = unpack<2>(call_method(self, "_title"_n));
    py::object f_title = call_method(self, "font"_n, {integer(12)});
    py::object f_lbl = call_method(self, "font"_n, {integer(9)});
    if (truthy(title)) {
        call_method(self, "text"_n, {tuple({truediv(w, integer(2)), top}), title, f_title, {"anchor"_n, "ma"_n},
                                     {"fill"_n, title_rgba}});
        top = add(top, mul(attr(f_title, "size"_n), real(1.6)));
    }
    py::object legend = call_method(self, "_has_legend"_n);
    py::object space = attr(self, "space"_n);
    set_attr(self, "legend_rgba"_n,
             call_method(self, "_el_text_color"_n, {call_method(space, "find"_n, {anywhere(c, "legend"_n)})}));
    py::object axis = call_method(self, "_el_text_color"_n,
                                  {call_method(attr(self, "space"_n), "find"_n, {anywhere(c, "catAx"_n)})});
    if (!truthy(axis))
        axis = call_method(self, "_el_text_color"_n,
                           {call_method(attr(self, "space"_n), "find"_n, {anywhere(c, "valAx"_n)})});
    set_attr(self, "axis_rgba"_n, axis);
    py::object bottom = sub(h, pad);
    py::object right = sub(w, pad);
    if (eq(legend, "b"_n)) {
        bottom = sub(bottom, mul(attr(f_lbl, "size"_n), real(2.2)));
    } else if (eq(legend, "r"_n)) {
        py::list names;
        for (py::object& s : each(attr(self, "series"_n))) names.append(or_else(key(s, "name"_n), ""_n));
        py::object all_names = names;
        if (eq(kind, "pieChart"_n) && truthy(attr(self, "series"_n)))
            all_names = key(item(attr(self, "series"_n), 0), "cats"_n);
        py::list lengths;
        for (py::object& n : each(all_names)) lengths.append(call_method(f_lbl, "getlength"_n, {n}));
        py::object widest = c.max()({lengths, {"default"_n, integer(0)}});
        py::object leg_w = add(widest, mul(attr(f_lbl, "size"_n), real(1.6)));
        right = sub(right, add(leg_w, pad));
    }
    py::object plot = tuple({pad, top, right, bottom});
    if (eq(kind, "pieChart"_n))
        call_method(self, "_draw_pie"_n, {plot});
    else if (eq(kind, "barChart"_n))
        call_method(self, "_draw_columns"_n, {plot, f_lbl});
    else
        call_method(self, "_draw_line"_n, {plot, f_lbl});
    if (truthy(legend)) call_method(self, "_draw_legend"_n, {legend, kind, plot, f_lbl, w, h, pad});
    return py::none();
}

// --- pie and legend --------------------------------------------------------------

// def _draw_legend(self, pos, kind, plot, f, w, h, pad):
//     if kind == "pieChart" and self.series:
//         s0 = self.series[0]
//         entries = [(s0["cats"][i], <slice colour of point i>) for i in range(len(s0["vals"]))]
//     else:
//         entries = [(s["name"] or f"Series {i + 1}", s["color"]) for i, s in enumerate(self.series)]
//     sw = f.size * 0.8
//     if pos == "r":
//         x = plot[2] + pad
//         total_h = len(entries) * f.size * 1.8
//         y = (plot[1] + plot[3]) / 2 - total_h / 2
//         for name, color in entries:
//             self.draw_.rectangle([x, y + f.size * 0.25, x + sw, y + f.size * 0.25 + sw], fill=color)
//             self.text((x + sw + f.size * 0.4, y), name, f, fill=self.legend_rgba)
//             y += f.size * 1.8
//     else:
//         widths = [sw + f.size * 0.4 + f.getlength(name) + f.size * 1.4 for name, _ in entries]
//         x = (w - sum(widths)) / 2
//         y = h - pad - f.size * 1.4
//         for (name, color), iw in zip(entries, widths):
//             <the same square and text at x, y>
//             x += iw
void legend_entry(py::handle self, py::handle f, py::handle x, py::handle y, py::handle sw, py::handle name,
                  py::handle color) {
    py::object rectangle = attr(attr(self, "draw_"_n), "rectangle"_n);
    py::object square_top = add(y, mul(attr(f, "size"_n), real(0.25)));
    py::object box = list({x, square_top, add(x, sw), add(add(y, mul(attr(f, "size"_n), real(0.25))), sw)});
    call(rectangle, {box, {"fill"_n, color}});
    py::object text_x = add(add(x, sw), mul(attr(f, "size"_n), real(0.4)));
    call_method(self, "text"_n, {tuple({text_x, y}), name, f, {"fill"_n, attr(self, "legend_rgba"_n)}});
}

py::object draw_legend(const Call& c) {
    py::handle self = c["self"_n], pos = c["pos"_n], kind = c["kind"_n], plot = c["plot"_n], f = c["f"_n];
    py::handle pad = c["pad"_n];
    py::list entries;
    if (eq(kind, "pieChart"_n) && truthy(attr(self, "series"_n))) {
        py::object s0 = item(attr(self, "series"_n), 0);
        for (py::object& i : each(c.range()({c.len()(key(s0, "vals"_n))}))) {
            py::object name = item(key(s0, "cats"_n), i);
            entries.append(tuple({name, slice_color(self, s0, i)}));
        }
    } else {
        for (py::object& pair : each(c.enumerate()({attr(self, "series"_n)}))) {
            auto [i, s] = unpack<2>(pair);
            py::object name = key(s, "name"_n);
            if (!truthy(name)) name = fstring({"Series "_n, field(add(i, integer(1)))});
            entries.append(tuple({name, key(s, "color"_n)}));
        }
    }
    py::object sw = mul(attr(f, "size"_n), real(0.8));
    if (eq(pos, "r"_n)) {
        py::object x = add(item(plot, 2), pad);
        py::object count = c.len()(entries);
        py::object total_h = mul(mul(count, attr(f, "size"_n)), real(1.8));
        py::object plot_top = item(plot, 1);
        py::object middle = truediv(add(plot_top, item(plot, 3)), integer(2));
        py::object y = sub(middle, truediv(total_h, integer(2)));
        for (py::object& entry : each(entries)) {
            auto [name, color] = unpack<2>(entry);
            legend_entry(self, f, x, y, sw, name, color);
            y = add(y, mul(attr(f, "size"_n), real(1.8)));
        }
    } else {
        py::list widths;
        for (py::object& entry : each(entries)) {
            auto [name, color] = unpack<2>(entry);
            py::object iw = add(sw, mul(attr(f, "size"_n), real(0.4)));
            iw = add(iw, call_method(f, "getlength"_n, {name}));
            widths.append(add(iw, mul(attr(f, "size"_n), real(1.4))));
        }
        py::object x = truediv(sub(c["w"_n], c.load("sum"_n)({widths})), integer(2));
        py::object y = sub(sub(c["h"_n], pad), mul(attr(f, "size"_n), real(1.4)));
        for (py::object& pair : each(c.zip()({entries, widths}))) {
            auto [entry, iw] = unpack<2>(pair);
            auto [name, color] = unpack<2>(entry);
            legend_entry(self, f, x, y, sw, name, color);
            x = add(x, iw);
        }
    }
    return py::none();
}

// def _draw_pie(self, plot):
//     s = self.series[0]
//     total = sum(s["vals"]) or 1.0
//     x0, y0, x1, y1 = plot
//     d = min(x1 - x0, y1 - y0) * 0.9
//     cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
//     bbox = [cx - d / 2, cy - d / 2, cx + d / 2, cy + d / 2]
//     ang = -90.0
//     f = self.font(9)
//     for i, v in enumerate(s["vals"]):
//         sweep = v / total * 360
//         color = <slice colour of point i>
//         self.draw_.pieslice(bbox, ang, ang + sweep, fill=color)
//         if s["labels"] and sweep > 8:
//             mid = math.radians(ang + sweep / 2)
//             lx = cx + math.cos(mid) * d * 0.32
//             ly = cy + math.sin(mid) * d * 0.32
//             self.text((lx, ly), _fmt(v), f, anchor="mm", fill=s["label_rgba"])
//         ang += sweep
py::object draw_pie(const Call& c) {
    py::handle self = c["self"_n];
    py::object s = item(attr(self, "series"_n), 0);
    py::object total = or_else(c.load("sum"_n)({key(s, "vals"_n)}), real(1.0));
    auto [x0, y0, x1, y1] = unpack<4>(c["plot"_n]);
    py::object d = mul(c.min()({sub(x1, x0), sub(y1, y0)}), real(0.9));
    py::object cx = truediv(add(x0, x1), integer(2));
    py::object cy = truediv(add(y0, y1), integer(2));
    py::object bbox = list({sub(cx, truediv(d, integer(2))), sub(cy, truediv(d, integer(2))), add(cx, truediv(d, integer(2))),
                            add(cy, truediv(d, integer(2)))});
    py::object ang = real(-90.0);
    py::object f = call_method(self, "font"_n, {integer(9)});
    for (py::object& pair : each(c.enumerate()({key(s, "vals"_n)}))) {
        auto [i, v] = unpack<2>(pair);
        py::object sweep = mul(truediv(v, total), integer(360));
        py::object color = slice_color(self, s, i);
        py::object pieslice = attr(attr(self, "draw_"_n), "pieslice"_n);
        call(pieslice, {bbox, ang, add(ang, sweep), {"fill"_n, color}});
        if (truthy(key(s, "labels"_n)) && gt(sweep, integer(8))) {
            py::object math = c.global("math"_n);
            py::object mid = call_method(math, "radians"_n, {add(ang, truediv(sweep, integer(2)))});
            py::object lx = add(cx, mul(mul(call_method(c.global("math"_n), "cos"_n, {mid}), d), real(0.32)));
            py::object ly = add(cy, mul(mul(call_method(c.global("math"_n), "sin"_n, {mid}), d), real(0.32)));
            py::object fmt = c.global("_fmt"_n);
            py::object label = call(fmt, {v});
            call_method(self, "text"_n, {tuple({lx, ly}), label, f, {"anchor"_n, "mm"_n},
                                         {"fill"_n, key(s, "label_rgba"_n)}});
        }
        ang = add(ang, sweep);
    }
    return py::none();
}

// --- value axis --------------------------------------------------------------------

// def _axis(self, plot, f):
//     """Nice value axis 0..top; returns (top, step). Draws gridlines+labels."""
//     x0, y0, x1, y1 = plot
//     vmax = max((max(s["vals"]) for s in self.series if s["vals"]), default=1.0)
//     if vmax <= 0:
//         vmax = 1.0
//     raw_step = vmax / 4
//     mag = 10 ** math.floor(math.log10(raw_step))
//     step = next(m * mag for m in (1, 2, 5, 10) if m * mag >= raw_step)
//     top = step * math.ceil(vmax / step)
//     n = int(top / step)
//     grid = tuple((self.axis_rgba or self.text_rgba)[:3]) + (70,)
//     for i in range(n + 1):
//         v = i * step
//         y = y1 - (v / top) * (y1 - y0)
//         if i:
//             self.draw_.line([(x0, y), (x1, y)], fill=grid, width=1)
//         self.text((x0 - f.size * 0.4, y), _fmt(v), f, anchor="rm", fill=self.axis_rgba)
//     self.draw_.line([(x0, y0), (x0, y1), (x1, y1)], fill=self.axis_rgba or self.text_rgba,
//                     width=max(1, f.size // 8))
//     return top, step
py::object axis(const Call& c) {
    py::handle self = c["self"_n], f = c["f"_n];
    auto [x0, y0, x1, y1] = unpack<4>(c["plot"_n]);
    py::object vmax = largest_value(c, self);
    if (le(vmax, integer(0))) vmax = real(1.0);
    py::object raw_step = truediv(vmax, integer(4));
    py::object math = c.global("math"_n);
    py::object exponent = call_method(math, "floor"_n, {call_method(math, "log10"_n, {raw_step})});
    py::object mag = power(integer(10), exponent);
    py::object step;
    for (long m : {1L, 2L, 5L, 10L}) {
        py::object candidate = mul(integer(m), mag);
        if (ge(candidate, raw_step)) {
            step = candidate;
            break;
        }
    }
    if (!step) raise(PyExc_StopIteration, ""_n);  // as next() on an exhausted generator; NaN never gets here
    py::object top = mul(step, call_method(c.global("math"_n), "ceil"_n, {truediv(vmax, step)}));
    py::object n = c.int_()(truediv(top, step));
    py::object grid =
        add(c.load("tuple"_n)({slice(axis_or_text_color(self), integer(0), integer(3))}), tuple({integer(70)}));
    for (py::object& i : each(c.range()({add(n, integer(1))}))) {
        py::object v = mul(i, step);
        py::object fraction = truediv(v, top);
        py::object y = sub(y1, mul(fraction, sub(y1, y0)));
        if (truthy(i)) {
            py::object line = attr(attr(self, "draw_"_n), "line"_n);
            call(line, {list({tuple({x0, y}), tuple({x1, y})}), {"fill"_n, grid}, {"width"_n, integer(1)}});
        }
        py::object label_x = sub(x0, mul(attr(f, "size"_n), real(0.4)));
        py::object fmt = c.global("_fmt"_n);
        py::object label = call(fmt, {v});
        call_method(self, "text"_n, {tuple({label_x, y}), label, f, {"anchor"_n, "rm"_n},
                                     {"fill"_n, attr(self, "axis_rgba"_n)}});
    }
    py::object line = attr(attr(self, "draw_"_n), "line"_n);
    py::object points = list({tuple({x0, y0}), tuple({x0, y1}), tuple({x1, y1})});
    py::object colour = axis_or_text_color(self);
    py::object width = c.max()({integer(1), floordiv(attr(f, "size"_n), integer(8))});
    call(line, {points, {"fill"_n, colour}, {"width"_n, width}});
    return tuple({top, step});
}

// def _plot_with_axis_margins(self, plot, f):
//     x0, y0, x1, y1 = plot
//     vmax = max((max(s["vals"]) for s in self.series if s["vals"]), default=1.0)
//     label_w = f.getlength(_fmt(vmax)) + f.size
//     return (x0 + label_w, y0 + f.size * 1.5, x1, y1 - f.size * 1.6)
py::object plot_with_axis_margins(const Call& c) {
    py::handle self = c["self"_n], f = c["f"_n];
    auto [x0, y0, x1, y1] = unpack<4>(c["plot"_n]);
    py::object vmax = largest_value(c, self);
    py::object fmt = c.global("_fmt"_n);
    py::object label_len = call_method(f, "getlength"_n, {call(fmt, {vmax})});
    py::object label_w = add(label_len, attr(f, "size"_n));
    return tuple({add(x0, label_w), add(y0, mul(attr(f, "size"_n), real(1.5))), x1,
                  sub(y1, mul(attr(f, "size"_n), real(1.6)))});
}

// --- columns and lines ------------------------------------------------------------

// The category label under category `ci`, centred at x:
//     self.text((x, y1 + f.size * 0.4), s0["cats"][ci], f, anchor="ma", fill=self.axis_rgba)
void category_label(py::handle self, py::handle f, py::handle x, py::handle y1, py::handle label) {
    call_method(self, "text"_n, {tuple({x, add(y1, mul(attr(f, "size"_n), real(0.4)))}), label, f,
                                 {"anchor"_n, "ma"_n}, {"fill"_n, attr(self, "axis_rgba"_n)}});
}

// def _draw_columns(self, plot, f):
//     plot = self._plot_with_axis_margins(plot, f)
//     top, _ = self._axis(plot, f)
//     x0, y0, x1, y1 = plot
//     s0 = self.series[0]
//     n_cat = max(len(s["vals"]) for s in self.series)
//     n_ser = len(self.series)
//     group_w = (x1 - x0) / max(n_cat, 1)
//     bar_w = group_w * 0.6 / max(n_ser, 1)
//     for ci in range(n_cat):
//         gx = x0 + ci * group_w + group_w * 0.2
//         if ci < len(s0["cats"]):
//             self.text((x0 + (ci + 0.5) * group_w, y1 + f.size * 0.4), s0["cats"][ci], f,
//                       anchor="ma", fill=self.axis_rgba)
//         for si, s in enumerate(self.series):
//             if ci >= len(s["vals"]):
//                 continue
//             v = s["vals"][ci]
//             bh = (v / top) * (y1 - y0)
//             bx = gx + si * bar_w
//             self.draw_.rectangle([bx, min(y1, y1 - bh), bx + bar_w * 0.9, max(y1, y1 - bh)], fill=s["color"])
//             if s["labels"]:
//                 self.text((bx + bar_w * 0.45, y1 - bh - f.size * 1.2), _fmt(v), f,
//                           anchor="ma", fill=s["label_rgba"])
py::object draw_columns(const Call& c) {
    py::handle self = c["self"_n], f = c["f"_n];
    py::object plot = call_method(self, "_plot_with_axis_margins"_n, {c["plot"_n], f});
    auto [top, unused_step] = unpack<2>(call_method(self, "_axis"_n, {plot, f}));
    auto [x0, y0, x1, y1] = unpack<4>(plot);
    py::object s0 = item(attr(self, "series"_n), 0);
    py::object n_cat = longest_series(c, self);
    py::object n_ser = c.len()(attr(self, "series"_n));
    py::object span = sub(x1, x0);
    py::object group_w = truediv(span, c.max()({n_cat, integer(1)}));
    py::object slots = mul(group_w, real(0.6));
    py::object bar_w = truediv(slots, c.max()({n_ser, integer(1)}));
    for (py::object& ci : each(c.range()({n_cat}))) {
        py::object gx = add(add(x0, mul(ci, group_w)), mul(group_w, real(0.2)));
        py::object cats = key(s0, "cats"_n);
        if (lt(ci, c.len()(cats))) {
            py::object x = add(x0, mul(add(ci, real(0.5)), group_w));
            category_label(self, f, x, y1, item(key(s0, "cats"_n), ci));
        }
        for (py::object& pair : each(c.enumerate()({attr(self, "series"_n)}))) {
            auto [si, s] = unpack<2>(pair);
            if (ge(ci, c.len()(key(s, "vals"_n)))) continue;
            py::object v = item(key(s, "vals"_n), ci);
            py::object fraction = truediv(v, top);
            py::object bh = mul(fraction, sub(y1, y0));
            py::object bx = add(gx, mul(si, bar_w));
            py::object rectangle = attr(attr(self, "draw_"_n), "rectangle"_n);
            py::object box = list({bx, c.min()({y1, sub(y1, bh)}), add(bx, mul(bar_w, real(0.9))), c.max()({y1, sub(y1, bh)})});
            call(rectangle, {box, {"fill"_n, key(s, "color"_n)}});
            if (truthy(key(s, "labels"_n))) {
                py::object xy = tuple({add(bx, mul(bar_w, real(0.45))), sub(sub(y1, bh), mul(attr(f, "size"_n), real(1.2)))});
                py::object fmt = c.global("_fmt"_n);
                py::object label = call(fmt, {v});
                call_method(self, "text"_n, {xy, label, f, {"anchor"_n, "ma"_n}, {"fill"_n, key(s, "label_rgba"_n)}});
            }
        }
    }
    return py::none();
}

// def _draw_line(self, plot, f):
//     plot = self._plot_with_axis_margins(plot, f)
//     top, _ = self._axis(plot, f)
//     x0, y0, x1, y1 = plot
//     s0 = self.series[0]
//     n = max(len(s["vals"]) for s in self.series)
//     stepx = (x1 - x0) / max(n, 1)
//     for ci in range(n):
//         if ci < len(s0["cats"]):
//             self.text((x0 + (ci + 0.5) * stepx, y1 + f.size * 0.4), s0["cats"][ci], f,
//                       anchor="ma", fill=self.axis_rgba)
//     r = max(2.0, f.size * 0.25)
//     for s in self.series:
//         pts = [(x0 + (i + 0.5) * stepx, y1 - (v / top) * (y1 - y0)) for i, v in enumerate(s["vals"])]
//         if len(pts) >= 2:
//             self.draw_.line(pts, fill=s["color"], width=max(2, f.size // 4), joint="curve")
//         for i, p in enumerate(pts):
//             self.draw_.ellipse([p[0] - r, p[1] - r, p[0] + r, p[1] + r], fill=s["color"])
//             if s["labels"]:
//                 self.text((p[0], p[1] - f.size * 1.4), _fmt(s["vals"][i]), f,
//                           anchor="ma", fill=s["label_rgba"])
py::object draw_line(const Call& c) {
    py::handle self = c["self"_n], f = c["f"_n];
    py::object plot = call_method(self, "_plot_with_axis_margins"_n, {c["plot"_n], f});
    auto [top, unused_step] = unpack<2>(call_method(self, "_axis"_n, {plot, f}));
    auto [x0, y0, x1, y1] = unpack<4>(plot);
    py::object s0 = item(attr(self, "series"_n), 0);
    py::object n = longest_series(c, self);
    py::object span = sub(x1, x0);
    py::object stepx = truediv(span, c.max()({n, integer(1)}));
    for (py::object& ci : each(c.range()({n}))) {
        if (lt(ci, c.len()(key(s0, "cats"_n)))) {
            py::object x = add(x0, mul(add(ci, real(0.5)), stepx));
            category_label(self, f, x, y1, item(key(s0, "cats"_n), ci));
        }
    }
    py::object r = c.max()({real(2.0), mul(attr(f, "size"_n), real(0.25))});
    for (py::object& s : each(attr(self, "series"_n))) {
        py::list pts;
        for (py::object& pair : each(c.enumerate()({key(s, "vals"_n)}))) {
            auto [i, v] = unpack<2>(pair);
            py::object x = add(x0, mul(add(i, real(0.5)), stepx));
            py::object fraction = truediv(v, top);
            pts.append(tuple({x, sub(y1, mul(fraction, sub(y1, y0)))}));
        }
        if (ge(c.len()(pts), integer(2))) {
            py::object line = attr(attr(self, "draw_"_n), "line"_n);
            py::object color = key(s, "color"_n);
            py::object width = c.max()({integer(2), floordiv(attr(f, "size"_n), integer(4))});
            call(line, {pts, {"fill"_n, color}, {"width"_n, width}, {"joint"_n, "curve"_n}});
        }
        for (py::object& pair : each(c.enumerate()({pts}))) {
            auto [i, p] = unpack<2>(pair);
            py::object px = item(p, 0), py_ = item(p, 1);
            py::object ellipse = attr(attr(self, "draw_"_n), "ellipse"_n);
            call(ellipse, {list({sub(px, r), sub(py_, r), add(px, r), add(py_, r)}), {"fill"_n, key(s, "color"_n)}});
            if (truthy(key(s, "labels"_n))) {
                py::object xy = tuple({item(p, 0), sub(item(p, 1), mul(attr(f, "size"_n), real(1.4)))});
                py::object fmt = c.global("_fmt"_n);
                py::object label = call(fmt, {item(key(s, "vals"_n), i)});
                call_method(self, "text"_n, {xy, label, f, {"anchor"_n, "ma"_n}, {"fill"_n, key(s, "label_rgba"_n)}});
            }
        }
    }
    return py::none();
}

// --- the caches of a chart part ---------------------------------------------------
//
// What a series' caches hold is read here only: the renderer's _read_series
// and the command line's Markdown tables both ask these two.

py::object points_path(const Call& c, py::handle cache) {
    // _C + cache + "//" + _C + "pt" + "/" + _C + "v"
    py::object C = c.global("_C"_n);
    return add(add(add(add(add(add(add(C, cache), "//"_n), C), "pt"_n), "/"_n), C), "v"_n);
}

// def _series_cache(ser) -> "tuple[str | None, list[str], list[float]]":
//     """(name, categories, values) of a c:ser element, as its caches hold them."""
//     name = None
//     tx = ser.find(_C + "tx")
//     if tx is not None:
//         v = tx.find(".//" + _C + "v")
//         if v is not None:
//             name = v.text
//     cats = [p.text or "" for p in ser.findall(_C + "cat" + "//" + _C + "pt" + "/" + _C + "v")]
//     vals = []
//     for p in ser.findall(_C + "val" + "//" + _C + "pt" + "/" + _C + "v"):
//         try:
//             vals.append(float(p.text))
//         except (TypeError, ValueError):
//             vals.append(0.0)
//     return name, cats, vals
py::object series_cache(const Call& c) {
    py::handle ser = c["ser"_n];
    py::object name = py::none();
    py::object tx = call_method(ser, "find"_n, {ctag(c, "tx"_n)});
    if (!is_none(tx)) {
        py::object v = call_method(tx, "find"_n, {anywhere(c, "v"_n)});
        if (!is_none(v)) name = attr(v, "text"_n);
    }
    py::list cats;
    for (py::object& p : each(call_method(ser, "findall"_n, {points_path(c, "cat"_n)})))
        cats.append(or_else(attr(p, "text"_n), ""_n));
    py::list vals;
    py::object parse_errors = tuple({PyExc_TypeError, PyExc_ValueError});
    for (py::object& p : each(call_method(ser, "findall"_n, {points_path(c, "val"_n)}))) {
        py::object value = try_except([&] { return c.float_()(attr(p, "text"_n)); }, parse_errors,
                                      [](py::handle) { return real(0.0); });
        vals.append(value);
    }
    return tuple({name, cats, vals});
}

// def _chart_caches(space) -> "list[tuple[str, list[tuple[str | None, list[str], list[float]]]]]":
//     """[(chart-type tag, [(name, categories, values) per series]), ...] for every
//     chart-type element of the chart space's plot area, in document order."""
//     plot_area = space.find(".//" + _C + "plotArea")
//     if plot_area is None:
//         return []
//     return [(el.tag.split("}")[-1], [_series_cache(ser) for ser in el.findall(_C + "ser")])
//             for el in plot_area if isinstance(el.tag, str) and el.tag.endswith("Chart")]
// The chart-type elements of a chart space's plot area, in document order:
//     plot_area = space.find(".//" + _C + "plotArea")
//     [] if plot_area is None else
//     [el for el in plot_area if isinstance(el.tag, str) and el.tag.endswith("Chart")]
std::vector<py::object> chart_type_elements(const Call& c, py::handle space) {
    std::vector<py::object> found;
    py::object plot_area = call_method(space, "find"_n, {anywhere(c, "plotArea"_n)});
    if (is_none(plot_area)) return found;
    for (py::object& el : each(plot_area)) {
        // Comments and processing instructions have no str tag.
        if (!truthy(c.load("isinstance"_n)({attr(el, "tag"_n), c.str().object()}))) continue;
        if (truthy(call_method(attr(el, "tag"_n), "endswith"_n, {"Chart"_n}))) found.push_back(el);
    }
    return found;
}

py::object chart_caches(const Call& c) {
    py::list out;
    for (const py::object& el : chart_type_elements(c, c["space"_n])) {
        py::object kind = item(call_method(attr(el, "tag"_n), "split"_n, {"}"_n}), -1);
        py::list series;
        for (py::object& ser : each(call_method(el, "findall"_n, {ctag(c, "ser"_n)})))
            series.append(c.load("_series_cache"_n)(ser));
        out.append(tuple({kind, series}));
    }
    return out;
}

// --- the caches placed by their idx ----------------------------------------------
//
// The renderer reads points in document order (above, kept as it is); the
// tables of the command line place each point where its c:pt idx says, since
// other producers leave empty points out of a cache.

// A forged ptCount or idx must not size a list: no sheet column, so no series,
// holds more points than Excel's rows.
constexpr long max_points = 1048576;

// The series name as _series_cache reads it:
//     tx = ser.find(_C + "tx")
//     v = None if tx is None else tx.find(".//" + _C + "v")
//     name = None if v is None else v.text
py::object series_name(const Call& c, py::handle ser) {
    py::object tx = call_method(ser, "find"_n, {ctag(c, "tx"_n)});
    if (is_none(tx)) return py::none();
    py::object v = call_method(tx, "find"_n, {anywhere(c, "v"_n)});
    return is_none(v) ? py::none() : attr(v, "text"_n);
}

// def _placed_points(ref) -> "list[float | str | None]":
//     """The points of a data reference (c:cat, c:val, c:xVal, c:yVal, c:bubbleSize) placed by
//     their idx over the cache's ptCount, None where the cache leaves a point out: numbers
//     (numRef/numCache, numLit) as float (None when unreadable), texts (strRef/strCache,
//     strLit, the first level of multiLvlStrRef/multiLvlStrCache) as str."""
//     cache = None
//     for path in ("numRef/numCache", "numLit", "strRef/strCache", "strLit",
//                  "multiLvlStrRef/multiLvlStrCache"):  # each step as _C + local name
//         cache = ref.find(path)
//         if cache is not None:
//             break
//     if cache is None:
//         return []
//     numeric = cache.tag in (_C + "numCache", _C + "numLit")
//     level = cache.find(_C + "lvl") if cache.tag == _C + "multiLvlStrCache" else cache
//     points = {}
//     position = -1
//     for pt in ([] if level is None else level.findall(_C + "pt")):
//         try:
//             position = int(pt.get("idx"))
//         except (TypeError, ValueError):
//             position += 1  # a point without its idx follows the one before
//         if not 0 <= position < 1048576:
//             continue
//         v = pt.find(_C + "v")
//         text = None if v is None else v.text
//         if numeric:
//             try:
//                 points[position] = float(text)
//             except (TypeError, ValueError):
//                 points[position] = None
//         else:
//             points[position] = text or ""
//     count = cache.find(_C + "ptCount")
//     try:
//         n = int(count.get("val"))
//     except (AttributeError, TypeError, ValueError):
//         n = 0
//     n = min(max(n, max(points, default=-1) + 1), 1048576)
//     return [points.get(i) for i in range(n)]
py::object placed_points(const Call& c) {
    py::handle ref = c["ref"_n];
    py::object C = c.global("_C"_n);
    py::object cache = py::none();
    const std::pair<const char*, const char*> paths[] = {
        {"numRef", "numCache"}, {"numLit", nullptr}, {"strRef", "strCache"}, {"strLit", nullptr},
        {"multiLvlStrRef", "multiLvlStrCache"}};
    for (const auto& [outer, inner] : paths) {
        py::object path = add(C, str_from(outer));
        if (inner != nullptr) path = add(add(add(path, "/"_n), C), str_from(inner));
        cache = call_method(ref, "find"_n, {path});
        if (!is_none(cache)) break;
    }
    py::list out;
    if (is_none(cache)) return out;
    py::object tag = attr(cache, "tag"_n);
    bool numeric = contains(tuple({add(C, "numCache"_n), add(C, "numLit"_n)}), tag);
    py::object level = eq(tag, add(C, "multiLvlStrCache"_n)) ? call_method(cache, "find"_n, {add(C, "lvl"_n)})
                                                              : cache;
    py::dict points;
    py::object position = integer(-1);
    py::object parse_errors = tuple({PyExc_TypeError, PyExc_ValueError});
    py::object limit = integer(max_points);
    py::object pts = is_none(level) ? py::list() : call_method(level, "findall"_n, {add(C, "pt"_n)});
    for (py::object& pt : each(pts)) {
        position = try_except([&] { return c.int_()(call_method(pt, "get"_n, {"idx"_n})); }, parse_errors,
                              [&](py::handle) { return add(position, integer(1)); });
        if (!(le(integer(0), position) && lt(position, limit))) continue;
        py::object v = call_method(pt, "find"_n, {add(C, "v"_n)});
        py::object text = is_none(v) ? py::none() : attr(v, "text"_n);
        if (numeric) {
            py::object value = try_except([&] { return c.float_()(text); }, parse_errors,
                                          [](py::handle) { return py::none(); });
            set_item(points, position, value);
        } else {
            set_item(points, position, or_else(text, ""_n));
        }
    }
    py::object count = call_method(cache, "find"_n, {add(C, "ptCount"_n)});
    py::object n = try_except([&] { return c.int_()(call_method(count, "get"_n, {"val"_n})); },
                              tuple({PyExc_AttributeError, PyExc_TypeError, PyExc_ValueError}),
                              [](py::handle) { return integer(0); });
    py::object after_last = add(c.max()({points, {"default"_n, integer(-1)}}), integer(1));
    n = c.min()({c.max()({n, after_last}), limit});
    for (py::object& i : each(c.range()({n}))) out.append(call_method(points, "get"_n, {i}));
    return out;
}

// def _chart_points(space) -> "list[tuple[str, list[tuple[str | None, dict[str, list[float | str | None]]]]]]":
//     """[(chart-type tag, [(name, {reference: placed points}) per series]), ...] for every
//     chart-type element of the chart space's plot area, in document order; the references
//     are those of cat, val, xVal, yVal and bubbleSize that the series holds."""
//     plot_area = space.find(".//" + _C + "plotArea")
//     if plot_area is None:
//         return []
//     out = []
//     for el in plot_area:
//         if not (isinstance(el.tag, str) and el.tag.endswith("Chart")):
//             continue
//         series = []
//         for ser in el.findall(_C + "ser"):
//             refs = {}
//             for local in ("cat", "val", "xVal", "yVal", "bubbleSize"):
//                 ref = ser.find(_C + local)
//                 if ref is not None:
//                     refs[local] = _placed_points(ref)
//             series.append((name, refs))  # name as above
//         out.append((el.tag.split("}")[-1], series))
//     return out
py::object chart_points(const Call& c) {
    py::list out;
    for (const py::object& el : chart_type_elements(c, c["space"_n])) {
        py::list series;
        for (py::object& ser : each(call_method(el, "findall"_n, {ctag(c, "ser"_n)}))) {
            py::dict refs;
            for (py::handle local : {"cat"_n, "val"_n, "xVal"_n, "yVal"_n, "bubbleSize"_n}) {
                py::object ref = call_method(ser, "find"_n, {ctag(c, local)});
                if (!is_none(ref)) set_item(refs, local, c.load("_placed_points"_n)(ref));
            }
            series.append(tuple({series_name(c, ser), refs}));
        }
        out.append(tuple({item(call_method(attr(el, "tag"_n), "split"_n, {"}"_n}), -1), series}));
    }
    return out;
}

// --- _fmt ----------------------------------------------------------------------------

// def _fmt(v: "float") -> "str":
//     if v == int(v):
//         return format(int(v), ",")
//     return format(v, ",.2f").rstrip("0").rstrip(".")
py::object fmt(const Call& c) {
    py::handle v = c["v"_n];
    if (eq(v, c.int_()(v))) return c.format()({c.int_()(v), ","_n});
    py::object text = c.format()({v, ",.2f"_n});
    return call_method(call_method(text, "rstrip"_n, {"0"_n}), "rstrip"_n, {"."_n});
}

// --- the module ------------------------------------------------------------------------

const std::vector<FunctionSpec> chart_methods = {
    {.name = "__init__",
     .params = {arg("self"), arg("shape"), arg("space"), arg("chart_el"), arg("ctx"), arg("layer")},
     .returns = nullptr, .doc = nullptr, .body = chart_init},
    {.name = "_default_text_color", .params = {arg("self")}, .returns = nullptr, .doc = nullptr,
     .body = default_text_color},
    {.name = "_el_text_color", .params = {arg("self"), arg("el")}, .returns = nullptr,
     .doc = "Text color from an element's (nested) txPr/defRPr solidFill, or None.", .body = el_text_color},
    {.name = "_color_of", .params = {arg("self"), arg("spPr_el"), arg("fallback_idx", "int")}, .returns = nullptr,
     .doc = nullptr, .body = color_of},
    {.name = "_read_series", .params = {arg("self")}, .returns = nullptr, .doc = nullptr, .body = read_series},
    {.name = "_has_legend", .params = {arg("self")}, .returns = nullptr, .doc = nullptr, .body = has_legend},
    {.name = "_title", .params = {arg("self")}, .returns = nullptr,
     .doc = "(text, rgba|None) of the chart title, or (None, None).", .body = chart_title},
    {.name = "font", .params = {arg("self"), arg("pt", "float")}, .returns = nullptr, .doc = nullptr,
     .body = chart_font},
    {.name = "text",
     .params = {arg("self"), arg("xy"), arg("s"), arg("f"), arg("anchor", str_value("la")), arg("fill", none)},
     .returns = nullptr, .doc = nullptr, .body = chart_text},
    {.name = "draw", .params = {arg("self"), arg("kind")}, .returns = nullptr, .doc = nullptr, .body = chart_draw},
    {.name = "_draw_legend",
     .params = {arg("self"), arg("pos"), arg("kind"), arg("plot"), arg("f"), arg("w"), arg("h"), arg("pad")},
     .returns = nullptr, .doc = nullptr, .body = draw_legend},
    {.name = "_draw_pie", .params = {arg("self"), arg("plot")}, .returns = nullptr, .doc = nullptr, .body = draw_pie},
    {.name = "_axis", .params = {arg("self"), arg("plot"), arg("f")}, .returns = nullptr,
     .doc = "Nice value axis 0..top; returns (top, step). Draws gridlines+labels.", .body = axis},
    {.name = "_plot_with_axis_margins", .params = {arg("self"), arg("plot"), arg("f")}, .returns = nullptr,
     .doc = nullptr, .body = plot_with_axis_margins},
    {.name = "_draw_columns", .params = {arg("self"), arg("plot"), arg("f")}, .returns = nullptr, .doc = nullptr,
     .body = draw_columns},
    {.name = "_draw_line", .params = {arg("self"), arg("plot"), arg("f")}, .returns = nullptr, .doc = nullptr,
     .body = draw_line},
};

void fill(ModuleBuilder& m) {
    m.import("logging");
    m.import("math");
    m.import_from("PIL", "Image");
    m.import_from("PIL", "ImageDraw");
    m.import_from("pptx.oxml.ns", "qn");
    m.import_from("tessaly.color", "resolve_color");
    m.import_from("tessaly.fonts", "find_font");
    m.set("log", call(attr(m.get("logging"), "getLogger"_n), {"tessaly"_n}));
    m.set("_C", str_from("{http://schemas.openxmlformats.org/drawingml/2006/chart}"));
    m.set("EMU_PER_PT", integer(12700));
    m.set("SUPPORTED", set_of(strings({"barChart", "lineChart", "pieChart"})));
    m.def({.name = "draw_chart", .params = {arg("shape"), arg("ctx")}, .returns = "bool",
           .doc = "Render shape.chart onto the canvas. Returns False if unsupported\n"
                  "    (caller then draws the placeholder).",
           .body = draw_chart});
    m.cls("_Chart", chart_methods);
    m.def({.name = "_fmt", .params = {arg("v", "float")}, .returns = "str", .doc = nullptr, .body = fmt});
    m.def({.name = "_series_cache", .params = {arg("ser")}, .returns = "tuple[str | None, list[str], list[float]]",
           .doc = "(name, categories, values) of a c:ser element, as its caches hold them.",
           .body = series_cache});
    m.def({.name = "_chart_caches", .params = {arg("space")},
           .returns = "list[tuple[str, list[tuple[str | None, list[str], list[float]]]]]",
           .doc = "[(chart-type tag, [(name, categories, values) per series]), ...] for every\n"
                  "    chart-type element of the chart space's plot area, in document order.",
           .body = chart_caches});
    m.def({.name = "_placed_points", .params = {arg("ref")}, .returns = "list[float | str | None]",
           .doc = "The points of a data reference (c:cat, c:val, c:xVal, c:yVal, c:bubbleSize) placed by\n"
                  "    their idx over the cache's ptCount, None where the cache leaves a point out: numbers\n"
                  "    (numRef/numCache, numLit) as float (None when unreadable), texts (strRef/strCache,\n"
                  "    strLit, the first level of multiLvlStrRef/multiLvlStrCache) as str.",
           .body = placed_points});
    m.def({.name = "_chart_points", .params = {arg("space")},
           .returns = "list[tuple[str, list[tuple[str | None, dict[str, list[float | str | None]]]]]]",
           .doc = "[(chart-type tag, [(name, {reference: placed points}) per series]), ...] for every\n"
                  "    chart-type element of the chart space's plot area, in document order; the references\n"
                  "    are those of cat, val, xVal, yVal and bubbleSize that the series holds.",
           .body = chart_points});
    tessaly_chart::add_renderer(m);
}

}  // namespace

TESSALY_MODULE(chart,
               "Chart rendering: clustered column, line (w/ markers), pie - the types that\n"
               "occur in the corpus. Anything else keeps the labeled placeholder.\n"
               "\n"
               "Reads the chart part XML (c:chartSpace) directly for what python-pptx doesn't\n"
               "expose (default text color, per-point colors, data-label flags).\n",
               fill)
