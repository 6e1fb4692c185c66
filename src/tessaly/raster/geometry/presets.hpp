// Written by tools/preset_geometry.py from tessaly/data/drawingml/presetShapeDefinitions.xml;
// do not edit.  The format is described in that tool.
#pragma once

#include <string_view>

namespace geometry {

struct PresetText {
    std::string_view name, text;
};

inline constexpr PresetText preset_texts[187] = {
    {"accentBorderCallout1", R"(av adj1 val 18750
av adj2 val -8333
av adj3 val 112500
av adj4 val -38333
gd y1 */ h adj1 100000
gd x1 */ w adj2 100000
gd y2 */ h adj3 100000
gd x2 */ w adj4 100000
rect l t r b
path 0 0 norm 1
M l t
L r t
L r b
L l b
Z
path 0 0 none 1
M x1 t
Z
L x1 b
path 0 0 none 1
M x1 y1
L x2 y2
)"},
    {"accentBorderCallout2", R"(av adj1 val 18750
av adj2 val -8333
av adj3 val 18750
av adj4 val -16667
av adj5 val 112500
av adj6 val -46667
gd y1 */ h adj1 100000
gd x1 */ w adj2 100000
gd y2 */ h adj3 100000
gd x2 */ w adj4 100000
gd y3 */ h adj5 100000
gd x3 */ w adj6 100000
rect l t r b
path 0 0 norm 1
M l t
L r t
L r b
L l b
Z
path 0 0 none 1
M x1 t
Z
L x1 b
path 0 0 none 1
M x1 y1
L x2 y2
L x3 y3
)"},
    {"accentBorderCallout3", R"(av adj1 val 18750
av adj2 val -8333
av adj3 val 18750
av adj4 val -16667
av adj5 val 100000
av adj6 val -16667
av adj7 val 112963
av adj8 val -8333
gd y1 */ h adj1 100000
gd x1 */ w adj2 100000
gd y2 */ h adj3 100000
gd x2 */ w adj4 100000
gd y3 */ h adj5 100000
gd x3 */ w adj6 100000
gd y4 */ h adj7 100000
gd x4 */ w adj8 100000
rect l t r b
path 0 0 norm 1
M l t
L r t
L r b
L l b
Z
path 0 0 none 1
M x1 t
Z
L x1 b
path 0 0 none 1
M x1 y1
L x2 y2
L x3 y3
L x4 y4
)"},
    {"accentCallout1", R"(av adj1 val 18750
av adj2 val -8333
av adj3 val 112500
av adj4 val -38333
gd y1 */ h adj1 100000
gd x1 */ w adj2 100000
gd y2 */ h adj3 100000
gd x2 */ w adj4 100000
rect l t r b
path 0 0 norm 0
M l t
L r t
L r b
L l b
Z
path 0 0 none 1
M x1 t
Z
L x1 b
path 0 0 none 1
M x1 y1
L x2 y2
)"},
    {"accentCallout2", R"(av adj1 val 18750
av adj2 val -8333
av adj3 val 18750
av adj4 val -16667
av adj5 val 112500
av adj6 val -46667
gd y1 */ h adj1 100000
gd x1 */ w adj2 100000
gd y2 */ h adj3 100000
gd x2 */ w adj4 100000
gd y3 */ h adj5 100000
gd x3 */ w adj6 100000
rect l t r b
path 0 0 norm 0
M l t
L r t
L r b
L l b
Z
path 0 0 none 1
M x1 t
Z
L x1 b
path 0 0 none 1
M x1 y1
L x2 y2
L x3 y3
)"},
    {"accentCallout3", R"(av adj1 val 18750
av adj2 val -8333
av adj3 val 18750
av adj4 val -16667
av adj5 val 100000
av adj6 val -16667
av adj7 val 112963
av adj8 val -8333
gd y1 */ h adj1 100000
gd x1 */ w adj2 100000
gd y2 */ h adj3 100000
gd x2 */ w adj4 100000
gd y3 */ h adj5 100000
gd x3 */ w adj6 100000
gd y4 */ h adj7 100000
gd x4 */ w adj8 100000
rect l t r b
path 0 0 norm 0
M l t
L r t
L r b
L l b
Z
path 0 0 none 1
M x1 t
Z
L x1 b
path 0 0 none 1
M x1 y1
L x2 y2
L x3 y3
L x4 y4
)"},
    {"actionButtonBackPrevious", R"(gd dx2 */ ss 3 8
gd g9 +- vc 0 dx2
gd g10 +- vc dx2 0
gd g11 +- hc 0 dx2
gd g12 +- hc dx2 0
rect l t r b
path 0 0 norm 0
M l t
L r t
L r b
L l b
Z
M g11 vc
L g12 g9
L g12 g10
Z
path 0 0 darken 0
M g11 vc
L g12 g9
L g12 g10
Z
path 0 0 none 1
M g11 vc
L g12 g9
L g12 g10
Z
path 0 0 none 1
M l t
L r t
L r b
L l b
Z
)"},
    {"actionButtonBeginning", R"(gd dx2 */ ss 3 8
gd g9 +- vc 0 dx2
gd g10 +- vc dx2 0
gd g11 +- hc 0 dx2
gd g12 +- hc dx2 0
gd g13 */ ss 3 4
gd g14 */ g13 1 8
gd g15 */ g13 1 4
gd g16 +- g11 g14 0
gd g17 +- g11 g15 0
rect l t r b
path 0 0 norm 0
M l t
L r t
L r b
L l b
Z
M g17 vc
L g12 g9
L g12 g10
Z
M g16 g9
L g11 g9
L g11 g10
L g16 g10
Z
path 0 0 darken 0
M g17 vc
L g12 g9
L g12 g10
Z
M g16 g9
L g11 g9
L g11 g10
L g16 g10
Z
path 0 0 none 1
M g17 vc
L g12 g9
L g12 g10
Z
M g16 g9
L g16 g10
L g11 g10
L g11 g9
Z
path 0 0 none 1
M l t
L r t
L r b
L l b
Z
)"},
    {"actionButtonBlank", R"(rect l t r b
path 0 0 norm 1
M l t
L r t
L r b
L l b
Z
)"},
    {"actionButtonDocument", R"(gd dx2 */ ss 3 8
gd g9 +- vc 0 dx2
gd g10 +- vc dx2 0
gd dx1 */ ss 9 32
gd g11 +- hc 0 dx1
gd g12 +- hc dx1 0
gd g13 */ ss 3 16
gd g14 +- g12 0 g13
gd g15 +- g9 g13 0
rect l t r b
path 0 0 norm 0
M l t
L r t
L r b
L l b
Z
M g11 g9
L g14 g9
L g12 g15
L g12 g10
L g11 g10
Z
path 0 0 darkenLess 0
M g11 g9
L g14 g9
L g14 g15
L g12 g15
L g12 g10
L g11 g10
Z
path 0 0 darken 0
M g14 g9
L g14 g15
L g12 g15
Z
path 0 0 none 1
M g11 g9
L g14 g9
L g12 g15
L g12 g10
L g11 g10
Z
M g12 g15
L g14 g15
L g14 g9
path 0 0 none 1
M l t
L r t
L r b
L l b
Z
)"},
    {"actionButtonEnd", R"(gd dx2 */ ss 3 8
gd g9 +- vc 0 dx2
gd g10 +- vc dx2 0
gd g11 +- hc 0 dx2
gd g12 +- hc dx2 0
gd g13 */ ss 3 4
gd g14 */ g13 3 4
gd g15 */ g13 7 8
gd g16 +- g11 g14 0
gd g17 +- g11 g15 0
rect l t r b
path 0 0 norm 0
M l t
L r t
L r b
L l b
Z
M g16 vc
L g11 g9
L g11 g10
Z
M g17 g9
L g12 g9
L g12 g10
L g17 g10
Z
path 0 0 darken 0
M g16 vc
L g11 g9
L g11 g10
Z
M g17 g9
L g12 g9
L g12 g10
L g17 g10
Z
path 0 0 none 1
M g16 vc
L g11 g10
L g11 g9
Z
M g17 g9
L g12 g9
L g12 g10
L g17 g10
Z
path 0 0 none 1
M l t
L r t
L r b
L l b
Z
)"},
    {"actionButtonForwardNext", R"(gd dx2 */ ss 3 8
gd g9 +- vc 0 dx2
gd g10 +- vc dx2 0
gd g11 +- hc 0 dx2
gd g12 +- hc dx2 0
rect l t r b
path 0 0 norm 0
M l t
L r t
L r b
L l b
Z
M g12 vc
L g11 g9
L g11 g10
Z
path 0 0 darken 0
M g12 vc
L g11 g9
L g11 g10
Z
path 0 0 none 1
M g12 vc
L g11 g10
L g11 g9
Z
path 0 0 none 1
M l t
L r t
L r b
L l b
Z
)"},
    {"actionButtonHelp", R"(gd dx2 */ ss 3 8
gd g9 +- vc 0 dx2
gd g11 +- hc 0 dx2
gd g13 */ ss 3 4
gd g14 */ g13 1 7
gd g15 */ g13 3 14
gd g16 */ g13 2 7
gd g19 */ g13 3 7
gd g20 */ g13 4 7
gd g21 */ g13 17 28
gd g23 */ g13 21 28
gd g24 */ g13 11 14
gd g27 +- g9 g16 0
gd g29 +- g9 g21 0
gd g30 +- g9 g23 0
gd g31 +- g9 g24 0
gd g33 +- g11 g15 0
gd g36 +- g11 g19 0
gd g37 +- g11 g20 0
gd g41 */ g13 1 14
gd g42 */ g13 3 28
rect l t r b
path 0 0 norm 0
M l t
L r t
L r b
L l b
Z
M g33 g27
A g16 g16 cd2 cd2
A g14 g15 0 cd4
A g41 g42 3cd4 -5400000
L g37 g30
L g36 g30
L g36 g29
A g14 g15 cd2 cd4
A g41 g42 cd4 -5400000
A g14 g14 0 -10800000
Z
M hc g31
A g42 g42 3cd4 21600000
Z
path 0 0 darken 0
M g33 g27
A g16 g16 cd2 cd2
A g14 g15 0 cd4
A g41 g42 3cd4 -5400000
L g37 g30
L g36 g30
L g36 g29
A g14 g15 cd2 cd4
A g41 g42 cd4 -5400000
A g14 g14 0 -10800000
Z
M hc g31
A g42 g42 3cd4 21600000
Z
path 0 0 none 1
M g33 g27
A g16 g16 cd2 cd2
A g14 g15 0 cd4
A g41 g42 3cd4 -5400000
L g37 g30
L g36 g30
L g36 g29
A g14 g15 cd2 cd4
A g41 g42 cd4 -5400000
A g14 g14 0 -10800000
Z
M hc g31
A g42 g42 3cd4 21600000
Z
path 0 0 none 1
M l t
L r t
L r b
L l b
Z
)"},
    {"actionButtonHome", R"(gd dx2 */ ss 3 8
gd g9 +- vc 0 dx2
gd g10 +- vc dx2 0
gd g11 +- hc 0 dx2
gd g12 +- hc dx2 0
gd g13 */ ss 3 4
gd g14 */ g13 1 16
gd g15 */ g13 1 8
gd g16 */ g13 3 16
gd g17 */ g13 5 16
gd g18 */ g13 7 16
gd g19 */ g13 9 16
gd g20 */ g13 11 16
gd g21 */ g13 3 4
gd g22 */ g13 13 16
gd g23 */ g13 7 8
gd g24 +- g9 g14 0
gd g25 +- g9 g16 0
gd g26 +- g9 g17 0
gd g27 +- g9 g21 0
gd g28 +- g11 g15 0
gd g29 +- g11 g18 0
gd g30 +- g11 g19 0
gd g31 +- g11 g20 0
gd g32 +- g11 g22 0
gd g33 +- g11 g23 0
rect l t r b
path 0 0 norm 0
M l t
L r t
L r b
L l b
Z
M hc g9
L g11 vc
L g28 vc
L g28 g10
L g33 g10
L g33 vc
L g12 vc
L g32 g26
L g32 g24
L g31 g24
L g31 g25
Z
path 0 0 darkenLess 0
M g32 g26
L g32 g24
L g31 g24
L g31 g25
Z
M g28 vc
L g28 g10
L g29 g10
L g29 g27
L g30 g27
L g30 g10
L g33 g10
L g33 vc
Z
path 0 0 darken 0
M hc g9
L g11 vc
L g12 vc
Z
M g29 g27
L g30 g27
L g30 g10
L g29 g10
Z
path 0 0 none 1
M hc g9
L g31 g25
L g31 g24
L g32 g24
L g32 g26
L g12 vc
L g33 vc
L g33 g10
L g28 g10
L g28 vc
L g11 vc
Z
M g31 g25
L g32 g26
M g33 vc
L g28 vc
M g29 g10
L g29 g27
L g30 g27
L g30 g10
path 0 0 none 1
M l t
L r t
L r b
L l b
Z
)"},
    {"actionButtonInformation", R"(gd dx2 */ ss 3 8
gd g9 +- vc 0 dx2
gd g11 +- hc 0 dx2
gd g13 */ ss 3 4
gd g14 */ g13 1 32
gd g17 */ g13 5 16
gd g18 */ g13 3 8
gd g19 */ g13 13 32
gd g20 */ g13 19 32
gd g22 */ g13 11 16
gd g23 */ g13 13 16
gd g24 */ g13 7 8
gd g25 +- g9 g14 0
gd g28 +- g9 g17 0
gd g29 +- g9 g18 0
gd g30 +- g9 g23 0
gd g31 +- g9 g24 0
gd g32 +- g11 g17 0
gd g34 +- g11 g19 0
gd g35 +- g11 g20 0
gd g37 +- g11 g22 0
gd g38 */ g13 3 32
rect l t r b
path 0 0 norm 0
M l t
L r t
L r b
L l b
Z
M hc g9
A dx2 dx2 3cd4 21600000
Z
path 0 0 darken 0
M hc g9
A dx2 dx2 3cd4 21600000
Z
M hc g25
A g38 g38 3cd4 21600000
M g32 g28
L g32 g29
L g34 g29
L g34 g30
L g32 g30
L g32 g31
L g37 g31
L g37 g30
L g35 g30
L g35 g28
Z
path 0 0 lighten 0
M hc g25
A g38 g38 3cd4 21600000
M g32 g28
L g35 g28
L g35 g30
L g37 g30
L g37 g31
L g32 g31
L g32 g30
L g34 g30
L g34 g29
L g32 g29
Z
path 0 0 none 1
M hc g9
A dx2 dx2 3cd4 21600000
Z
M hc g25
A g38 g38 3cd4 21600000
M g32 g28
L g35 g28
L g35 g30
L g37 g30
L g37 g31
L g32 g31
L g32 g30
L g34 g30
L g34 g29
L g32 g29
Z
path 0 0 none 1
M l t
L r t
L r b
L l b
Z
)"},
    {"actionButtonMovie", R"(gd dx2 */ ss 3 8
gd g9 +- vc 0 dx2
gd g10 +- vc dx2 0
gd g11 +- hc 0 dx2
gd g12 +- hc dx2 0
gd g13 */ ss 3 4
gd g14 */ g13 1455 21600
gd g15 */ g13 1905 21600
gd g16 */ g13 2325 21600
gd g17 */ g13 16155 21600
gd g18 */ g13 17010 21600
gd g19 */ g13 19335 21600
gd g20 */ g13 19725 21600
gd g21 */ g13 20595 21600
gd g22 */ g13 5280 21600
gd g23 */ g13 5730 21600
gd g24 */ g13 6630 21600
gd g25 */ g13 7492 21600
gd g26 */ g13 9067 21600
gd g27 */ g13 9555 21600
gd g28 */ g13 13342 21600
gd g29 */ g13 14580 21600
gd g30 */ g13 15592 21600
gd g31 +- g11 g14 0
gd g32 +- g11 g15 0
gd g33 +- g11 g16 0
gd g34 +- g11 g17 0
gd g35 +- g11 g18 0
gd g36 +- g11 g19 0
gd g37 +- g11 g20 0
gd g38 +- g11 g21 0
gd g39 +- g9 g22 0
gd g40 +- g9 g23 0
gd g41 +- g9 g24 0
gd g42 +- g9 g25 0
gd g43 +- g9 g26 0
gd g44 +- g9 g27 0
gd g45 +- g9 g28 0
gd g46 +- g9 g29 0
gd g47 +- g9 g30 0
gd g48 +- g9 g31 0
rect l t r b
path 0 0 norm 0
M l t
L r t
L r b
L l b
Z
M g11 g39
L g11 g44
L g31 g44
L g32 g43
L g33 g43
L g33 g47
L g35 g47
L g35 g45
L g36 g45
L g38 g46
L g12 g46
L g12 g41
L g38 g41
L g37 g42
L g35 g42
L g35 g41
L g34 g40
L g32 g40
L g31 g39
Z
path 0 0 darken 0
M g11 g39
L g11 g44
L g31 g44
L g32 g43
L g33 g43
L g33 g47
L g35 g47
L g35 g45
L g36 g45
L g38 g46
L g12 g46
L g12 g41
L g38 g41
L g37 g42
L g35 g42
L g35 g41
L g34 g40
L g32 g40
L g31 g39
Z
path 0 0 none 1
M g11 g39
L g31 g39
L g32 g40
L g34 g40
L g35 g41
L g35 g42
L g37 g42
L g38 g41
L g12 g41
L g12 g46
L g38 g46
L g36 g45
L g35 g45
L g35 g47
L g33 g47
L g33 g43
L g32 g43
L g31 g44
L g11 g44
Z
path 0 0 none 1
M l t
L r t
L r b
L l b
Z
)"},
    {"actionButtonReturn", R"(gd dx2 */ ss 3 8
gd g9 +- vc 0 dx2
gd g10 +- vc dx2 0
gd g11 +- hc 0 dx2
gd g12 +- hc dx2 0
gd g13 */ ss 3 4
gd g14 */ g13 7 8
gd g15 */ g13 3 4
gd g16 */ g13 5 8
gd g17 */ g13 3 8
gd g18 */ g13 1 4
gd g19 +- g9 g15 0
gd g20 +- g9 g16 0
gd g21 +- g9 g18 0
gd g22 +- g11 g14 0
gd g23 +- g11 g15 0
gd g24 +- g11 g16 0
gd g25 +- g11 g17 0
gd g26 +- g11 g18 0
gd g27 */ g13 1 8
rect l t r b
path 0 0 norm 0
M l t
L r t
L r b
L l b
Z
M g12 g21
L g23 g9
L hc g21
L g24 g21
L g24 g20
A g27 g27 0 cd4
L g25 g19
A g27 g27 cd4 cd4
L g26 g21
L g11 g21
L g11 g20
A g17 g17 cd2 -5400000
L hc g10
A g17 g17 cd4 -5400000
L g22 g21
Z
path 0 0 darken 0
M g12 g21
L g23 g9
L hc g21
L g24 g21
L g24 g20
A g27 g27 0 cd4
L g25 g19
A g27 g27 cd4 cd4
L g26 g21
L g11 g21
L g11 g20
A g17 g17 cd2 -5400000
L hc g10
A g17 g17 cd4 -5400000
L g22 g21
Z
path 0 0 none 1
M g12 g21
L g22 g21
L g22 g20
A g17 g17 0 cd4
L g25 g10
A g17 g17 cd4 cd4
L g11 g21
L g26 g21
L g26 g20
A g27 g27 cd2 -5400000
L hc g19
A g27 g27 cd4 -5400000
L g24 g21
L hc g21
L g23 g9
Z
path 0 0 none 1
M l t
L r t
L r b
L l b
Z
)"},
    {"actionButtonSound", R"(gd dx2 */ ss 3 8
gd g9 +- vc 0 dx2
gd g10 +- vc dx2 0
gd g11 +- hc 0 dx2
gd g12 +- hc dx2 0
gd g13 */ ss 3 4
gd g14 */ g13 1 8
gd g15 */ g13 5 16
gd g16 */ g13 5 8
gd g17 */ g13 11 16
gd g18 */ g13 3 4
gd g19 */ g13 7 8
gd g20 +- g9 g14 0
gd g21 +- g9 g15 0
gd g22 +- g9 g17 0
gd g23 +- g9 g19 0
gd g24 +- g11 g15 0
gd g25 +- g11 g16 0
gd g26 +- g11 g18 0
rect l t r b
path 0 0 norm 0
M l t
L r t
L r b
L l b
Z
M g11 g21
L g11 g22
L g24 g22
L g25 g10
L g25 g9
L g24 g21
Z
path 0 0 darken 0
M g11 g21
L g11 g22
L g24 g22
L g25 g10
L g25 g9
L g24 g21
Z
path 0 0 none 1
M g11 g21
L g24 g21
L g25 g9
L g25 g10
L g24 g22
L g11 g22
Z
M g26 g21
L g12 g20
M g26 vc
L g12 vc
M g26 g22
L g12 g23
path 0 0 none 1
M l t
L r t
L r b
L l b
Z
)"},
    {"arc", R"(av adj1 val 16200000
av adj2 val 0
gd stAng pin 0 adj1 21599999
gd enAng pin 0 adj2 21599999
gd sw11 +- enAng 0 stAng
gd sw12 +- sw11 21600000 0
gd swAng ?: sw11 sw11 sw12
gd wt1 sin wd2 stAng
gd ht1 cos hd2 stAng
gd dx1 cat2 wd2 ht1 wt1
gd dy1 sat2 hd2 ht1 wt1
gd wt2 sin wd2 enAng
gd ht2 cos hd2 enAng
gd dx2 cat2 wd2 ht2 wt2
gd dy2 sat2 hd2 ht2 wt2
gd x1 +- hc dx1 0
gd y1 +- vc dy1 0
gd x2 +- hc dx2 0
gd y2 +- vc dy2 0
gd sw0 +- 21600000 0 stAng
gd da1 +- swAng 0 sw0
gd g1 max x1 x2
gd ir ?: da1 r g1
gd sw1 +- cd4 0 stAng
gd sw2 +- 27000000 0 stAng
gd sw3 ?: sw1 sw1 sw2
gd da2 +- swAng 0 sw3
gd g5 max y1 y2
gd ib ?: da2 b g5
gd sw4 +- cd2 0 stAng
gd sw5 +- 32400000 0 stAng
gd sw6 ?: sw4 sw4 sw5
gd da3 +- swAng 0 sw6
gd g9 min x1 x2
gd il ?: da3 l g9
gd sw7 +- 3cd4 0 stAng
gd sw8 +- 37800000 0 stAng
gd sw9 ?: sw7 sw7 sw8
gd da4 +- swAng 0 sw9
gd g13 min y1 y2
gd it ?: da4 t g13
gd cang1 +- stAng 0 cd4
gd cang2 +- enAng cd4 0
gd cang3 +/ cang1 cang2 2
rect il it ir ib
path 0 0 norm 0
M x1 y1
A wd2 hd2 stAng swAng
L hc vc
Z
path 0 0 none 1
M x1 y1
A wd2 hd2 stAng swAng
)"},
    {"bentArrow", R"(av adj1 val 25000
av adj2 val 25000
av adj3 val 25000
av adj4 val 43750
gd a2 pin 0 adj2 50000
gd maxAdj1 */ a2 2 1
gd a1 pin 0 adj1 maxAdj1
gd a3 pin 0 adj3 50000
gd th */ ss a1 100000
gd aw2 */ ss a2 100000
gd th2 */ th 1 2
gd dh2 +- aw2 0 th2
gd ah */ ss a3 100000
gd bw +- r 0 ah
gd bh +- b 0 dh2
gd bs min bw bh
gd maxAdj4 */ 100000 bs ss
gd a4 pin 0 adj4 maxAdj4
gd bd */ ss a4 100000
gd bd3 +- bd 0 th
gd bd2 max bd3 0
gd x3 +- th bd2 0
gd x4 +- r 0 ah
gd y3 +- dh2 th 0
gd y4 +- y3 dh2 0
gd y5 +- dh2 bd 0
gd y6 +- y3 bd2 0
rect l t r b
path 0 0 norm 1
M l b
L l y5
A bd bd cd2 cd4
L x4 dh2
L x4 t
L r aw2
L x4 y4
L x4 y3
L x3 y3
A bd2 bd2 3cd4 -5400000
L th b
Z
)"},
    {"bentConnector2", R"(rect l t r b
path 0 0 none 1
M l t
L r t
L r b
)"},
    {"bentConnector3", R"(av adj1 val 50000
gd x1 */ w adj1 100000
rect l t r b
path 0 0 none 1
M l t
L x1 t
L x1 b
L r b
)"},
    {"bentConnector4", R"(av adj1 val 50000
av adj2 val 50000
gd x1 */ w adj1 100000
gd x2 +/ x1 r 2
gd y2 */ h adj2 100000
gd y1 +/ t y2 2
rect l t r b
path 0 0 none 1
M l t
L x1 t
L x1 y2
L r y2
L r b
)"},
    {"bentConnector5", R"(av adj1 val 50000
av adj2 val 50000
av adj3 val 50000
gd x1 */ w adj1 100000
gd x3 */ w adj3 100000
gd x2 +/ x1 x3 2
gd y2 */ h adj2 100000
gd y1 +/ t y2 2
gd y3 +/ b y2 2
rect l t r b
path 0 0 none 1
M l t
L x1 t
L x1 y2
L x3 y2
L x3 b
L r b
)"},
    {"bentUpArrow", R"(av adj1 val 25000
av adj2 val 25000
av adj3 val 25000
gd a1 pin 0 adj1 50000
gd a2 pin 0 adj2 50000
gd a3 pin 0 adj3 50000
gd y1 */ ss a3 100000
gd dx1 */ ss a2 50000
gd x1 +- r 0 dx1
gd dx3 */ ss a2 100000
gd x3 +- r 0 dx3
gd dx2 */ ss a1 200000
gd x2 +- x3 0 dx2
gd x4 +- x3 dx2 0
gd dy2 */ ss a1 100000
gd y2 +- b 0 dy2
gd x0 */ x4 1 2
gd y3 +/ y2 b 2
gd y15 +/ y1 b 2
rect l y2 x4 b
path 0 0 norm 1
M l y2
L x2 y2
L x2 y1
L x1 y1
L x3 t
L r y1
L x4 y1
L x4 b
L l b
Z
)"},
    {"bevel", R"(av adj val 12500
gd a pin 0 adj 50000
gd x1 */ ss a 100000
gd x2 +- r 0 x1
gd y2 +- b 0 x1
rect x1 x1 x2 y2
path 0 0 norm 0
M x1 x1
L x2 x1
L x2 y2
L x1 y2
Z
path 0 0 lightenLess 0
M l t
L r t
L x2 x1
L x1 x1
Z
path 0 0 darkenLess 0
M l b
L x1 y2
L x2 y2
L r b
Z
path 0 0 lighten 0
M l t
L x1 x1
L x1 y2
L l b
Z
path 0 0 darken 0
M r t
L r b
L x2 y2
L x2 x1
Z
path 0 0 none 1
M l t
L r t
L r b
L l b
Z
M x1 x1
L x2 x1
L x2 y2
L x1 y2
Z
M l t
L x1 x1
M l b
L x1 y2
M r t
L x2 x1
M r b
L x2 y2
)"},
    {"blockArc", R"(av adj1 val 10800000
av adj2 val 0
av adj3 val 25000
gd stAng pin 0 adj1 21599999
gd istAng pin 0 adj2 21599999
gd a3 pin 0 adj3 50000
gd sw11 +- istAng 0 stAng
gd sw12 +- sw11 21600000 0
gd swAng ?: sw11 sw11 sw12
gd iswAng +- 0 0 swAng
gd wt1 sin wd2 stAng
gd ht1 cos hd2 stAng
gd wt3 sin wd2 istAng
gd ht3 cos hd2 istAng
gd dx1 cat2 wd2 ht1 wt1
gd dy1 sat2 hd2 ht1 wt1
gd dx3 cat2 wd2 ht3 wt3
gd dy3 sat2 hd2 ht3 wt3
gd x1 +- hc dx1 0
gd y1 +- vc dy1 0
gd x3 +- hc dx3 0
gd y3 +- vc dy3 0
gd dr */ ss a3 100000
gd iwd2 +- wd2 0 dr
gd ihd2 +- hd2 0 dr
gd wt2 sin iwd2 istAng
gd ht2 cos ihd2 istAng
gd wt4 sin iwd2 stAng
gd ht4 cos ihd2 stAng
gd dx2 cat2 iwd2 ht2 wt2
gd dy2 sat2 ihd2 ht2 wt2
gd dx4 cat2 iwd2 ht4 wt4
gd dy4 sat2 ihd2 ht4 wt4
gd x2 +- hc dx2 0
gd y2 +- vc dy2 0
gd x4 +- hc dx4 0
gd y4 +- vc dy4 0
gd sw0 +- 21600000 0 stAng
gd da1 +- swAng 0 sw0
gd g1 max x1 x2
gd g2 max x3 x4
gd g3 max g1 g2
gd ir ?: da1 r g3
gd sw1 +- cd4 0 stAng
gd sw2 +- 27000000 0 stAng
gd sw3 ?: sw1 sw1 sw2
gd da2 +- swAng 0 sw3
gd g5 max y1 y2
gd g6 max y3 y4
gd g7 max g5 g6
gd ib ?: da2 b g7
gd sw4 +- cd2 0 stAng
gd sw5 +- 32400000 0 stAng
gd sw6 ?: sw4 sw4 sw5
gd da3 +- swAng 0 sw6
gd g9 min x1 x2
gd g10 min x3 x4
gd g11 min g9 g10
gd il ?: da3 l g11
gd sw7 +- 3cd4 0 stAng
gd sw8 +- 37800000 0 stAng
gd sw9 ?: sw7 sw7 sw8
gd da4 +- swAng 0 sw9
gd g13 min y1 y2
gd g14 min y3 y4
gd g15 min g13 g14
gd it ?: da4 t g15
gd x5 +/ x1 x4 2
gd y5 +/ y1 y4 2
gd x6 +/ x3 x2 2
gd y6 +/ y3 y2 2
gd cang1 +- stAng 0 cd4
gd cang2 +- istAng cd4 0
gd cang3 +/ cang1 cang2 2
rect il it ir ib
path 0 0 norm 1
M x1 y1
A wd2 hd2 stAng swAng
L x2 y2
A iwd2 ihd2 istAng iswAng
Z
)"},
    {"borderCallout1", R"(av adj1 val 18750
av adj2 val -8333
av adj3 val 112500
av adj4 val -38333
gd y1 */ h adj1 100000
gd x1 */ w adj2 100000
gd y2 */ h adj3 100000
gd x2 */ w adj4 100000
rect l t r b
path 0 0 norm 1
M l t
L r t
L r b
L l b
Z
path 0 0 none 1
M x1 y1
L x2 y2
)"},
    {"borderCallout2", R"(av adj1 val 18750
av adj2 val -8333
av adj3 val 18750
av adj4 val -16667
av adj5 val 112500
av adj6 val -46667
gd y1 */ h adj1 100000
gd x1 */ w adj2 100000
gd y2 */ h adj3 100000
gd x2 */ w adj4 100000
gd y3 */ h adj5 100000
gd x3 */ w adj6 100000
rect l t r b
path 0 0 norm 1
M l t
L r t
L r b
L l b
Z
path 0 0 none 1
M x1 y1
L x2 y2
L x3 y3
)"},
    {"borderCallout3", R"(av adj1 val 18750
av adj2 val -8333
av adj3 val 18750
av adj4 val -16667
av adj5 val 100000
av adj6 val -16667
av adj7 val 112963
av adj8 val -8333
gd y1 */ h adj1 100000
gd x1 */ w adj2 100000
gd y2 */ h adj3 100000
gd x2 */ w adj4 100000
gd y3 */ h adj5 100000
gd x3 */ w adj6 100000
gd y4 */ h adj7 100000
gd x4 */ w adj8 100000
rect l t r b
path 0 0 norm 1
M l t
L r t
L r b
L l b
Z
path 0 0 none 1
M x1 y1
L x2 y2
L x3 y3
L x4 y4
)"},
    {"bracePair", R"(av adj val 8333
gd a pin 0 adj 25000
gd x1 */ ss a 100000
gd x2 */ ss a 50000
gd x3 +- r 0 x2
gd x4 +- r 0 x1
gd y2 +- vc 0 x1
gd y3 +- vc x1 0
gd y4 +- b 0 x1
gd it */ x1 29289 100000
gd il +- x1 it 0
gd ir +- r 0 il
gd ib +- b 0 it
rect il il ir ib
path 0 0 norm 0
M x2 b
A x1 x1 cd4 cd4
L x1 y3
A x1 x1 0 -5400000
A x1 x1 cd4 -5400000
L x1 x1
A x1 x1 cd2 cd4
L x3 t
A x1 x1 3cd4 cd4
L x4 y2
A x1 x1 cd2 -5400000
A x1 x1 3cd4 -5400000
L x4 y4
A x1 x1 0 cd4
Z
path 0 0 none 1
M x2 b
A x1 x1 cd4 cd4
L x1 y3
A x1 x1 0 -5400000
A x1 x1 cd4 -5400000
L x1 x1
A x1 x1 cd2 cd4
M x3 t
A x1 x1 3cd4 cd4
L x4 y2
A x1 x1 cd2 -5400000
A x1 x1 3cd4 -5400000
L x4 y4
A x1 x1 0 cd4
)"},
    {"bracketPair", R"(av adj val 16667
gd a pin 0 adj 50000
gd x1 */ ss a 100000
gd x2 +- r 0 x1
gd y2 +- b 0 x1
gd il */ x1 29289 100000
gd ir +- r 0 il
gd ib +- b 0 il
rect il il ir ib
path 0 0 norm 0
M l x1
A x1 x1 cd2 cd4
L x2 t
A x1 x1 3cd4 cd4
L r y2
A x1 x1 0 cd4
L x1 b
A x1 x1 cd4 cd4
Z
path 0 0 none 1
M x1 b
A x1 x1 cd4 cd4
L l x1
A x1 x1 cd2 cd4
M x2 t
A x1 x1 3cd4 cd4
L r y2
A x1 x1 0 cd4
)"},
    {"callout1", R"(av adj1 val 18750
av adj2 val -8333
av adj3 val 112500
av adj4 val -38333
gd y1 */ h adj1 100000
gd x1 */ w adj2 100000
gd y2 */ h adj3 100000
gd x2 */ w adj4 100000
rect l t r b
path 0 0 norm 0
M l t
L r t
L r b
L l b
Z
path 0 0 none 1
M x1 y1
L x2 y2
)"},
    {"callout2", R"(av adj1 val 18750
av adj2 val -8333
av adj3 val 18750
av adj4 val -16667
av adj5 val 112500
av adj6 val -46667
gd y1 */ h adj1 100000
gd x1 */ w adj2 100000
gd y2 */ h adj3 100000
gd x2 */ w adj4 100000
gd y3 */ h adj5 100000
gd x3 */ w adj6 100000
rect l t r b
path 0 0 norm 0
M l t
L r t
L r b
L l b
Z
path 0 0 none 1
M x1 y1
L x2 y2
L x3 y3
)"},
    {"callout3", R"(av adj1 val 18750
av adj2 val -8333
av adj3 val 18750
av adj4 val -16667
av adj5 val 100000
av adj6 val -16667
av adj7 val 112963
av adj8 val -8333
gd y1 */ h adj1 100000
gd x1 */ w adj2 100000
gd y2 */ h adj3 100000
gd x2 */ w adj4 100000
gd y3 */ h adj5 100000
gd x3 */ w adj6 100000
gd y4 */ h adj7 100000
gd x4 */ w adj8 100000
rect l t r b
path 0 0 norm 0
M l t
L r t
L r b
L l b
Z
path 0 0 none 1
M x1 y1
L x2 y2
L x3 y3
L x4 y4
)"},
    {"can", R"(av adj val 25000
gd maxAdj */ 50000 h ss
gd a pin 0 adj maxAdj
gd y1 */ ss a 200000
gd y2 +- y1 y1 0
gd y3 +- b 0 y1
rect l y2 r y3
path 0 0 norm 0
M l y1
A wd2 y1 cd2 -10800000
L r y3
A wd2 y1 0 cd2
Z
path 0 0 lighten 0
M l y1
A wd2 y1 cd2 cd2
A wd2 y1 0 cd2
Z
path 0 0 none 1
M r y1
A wd2 y1 0 cd2
A wd2 y1 cd2 cd2
L r y3
A wd2 y1 0 cd2
L l y1
)"},
    {"chartPlus", R"(path 10 10 none 1
M 5 0
L 5 10
M 0 5
L 10 5
path 10 10 norm 0
M 0 0
L 0 10
L 10 10
L 10 0
Z
)"},
    {"chartStar", R"(path 10 10 none 1
M 0 0
L 10 10
M 0 10
L 10 0
M 5 0
L 5 10
path 10 10 norm 0
M 0 0
L 0 10
L 10 10
L 10 0
Z
)"},
    {"chartX", R"(path 10 10 none 1
M 0 0
L 10 10
M 0 10
L 10 0
path 10 10 norm 0
M 0 0
L 0 10
L 10 10
L 10 0
Z
)"},
    {"chevron", R"(av adj val 50000
gd maxAdj */ 100000 w ss
gd a pin 0 adj maxAdj
gd x1 */ ss a 100000
gd x2 +- r 0 x1
gd x3 */ x2 1 2
gd dx +- x2 0 x1
gd il ?: dx x1 l
gd ir ?: dx x2 r
rect il t ir b
path 0 0 norm 1
M l t
L x2 t
L r vc
L x2 b
L l b
L x1 vc
Z
)"},
    {"chord", R"(av adj1 val 2700000
av adj2 val 16200000
gd stAng pin 0 adj1 21599999
gd enAng pin 0 adj2 21599999
gd sw1 +- enAng 0 stAng
gd sw2 +- sw1 21600000 0
gd swAng ?: sw1 sw1 sw2
gd wt1 sin wd2 stAng
gd ht1 cos hd2 stAng
gd dx1 cat2 wd2 ht1 wt1
gd dy1 sat2 hd2 ht1 wt1
gd wt2 sin wd2 enAng
gd ht2 cos hd2 enAng
gd dx2 cat2 wd2 ht2 wt2
gd dy2 sat2 hd2 ht2 wt2
gd x1 +- hc dx1 0
gd y1 +- vc dy1 0
gd x2 +- hc dx2 0
gd y2 +- vc dy2 0
gd x3 +/ x1 x2 2
gd y3 +/ y1 y2 2
gd midAng0 */ swAng 1 2
gd midAng +- stAng midAng0 cd2
gd idx cos wd2 2700000
gd idy sin hd2 2700000
gd il +- hc 0 idx
gd ir +- hc idx 0
gd it +- vc 0 idy
gd ib +- vc idy 0
rect il it ir ib
path 0 0 norm 1
M x1 y1
A wd2 hd2 stAng swAng
Z
)"},
    {"circularArrow", R"(av adj1 val 12500
av adj2 val 1142319
av adj3 val 20457681
av adj4 val 10800000
av adj5 val 12500
gd a5 pin 0 adj5 25000
gd maxAdj1 */ a5 2 1
gd a1 pin 0 adj1 maxAdj1
gd enAng pin 1 adj3 21599999
gd stAng pin 0 adj4 21599999
gd th */ ss a1 100000
gd thh */ ss a5 100000
gd th2 */ th 1 2
gd rw1 +- wd2 th2 thh
gd rh1 +- hd2 th2 thh
gd rw2 +- rw1 0 th
gd rh2 +- rh1 0 th
gd rw3 +- rw2 th2 0
gd rh3 +- rh2 th2 0
gd wtH sin rw3 enAng
gd htH cos rh3 enAng
gd dxH cat2 rw3 htH wtH
gd dyH sat2 rh3 htH wtH
gd xH +- hc dxH 0
gd yH +- vc dyH 0
gd rI min rw2 rh2
gd u1 */ dxH dxH 1
gd u2 */ dyH dyH 1
gd u3 */ rI rI 1
gd u4 +- u1 0 u3
gd u5 +- u2 0 u3
gd u6 */ u4 u5 u1
gd u7 */ u6 1 u2
gd u8 +- 1 0 u7
gd u9 sqrt u8
gd u10 */ u4 1 dxH
gd u11 */ u10 1 dyH
gd u12 +/ 1 u9 u11
gd u13 at2 1 u12
gd u14 +- u13 21600000 0
gd u15 ?: u13 u13 u14
gd u16 +- u15 0 enAng
gd u17 +- u16 21600000 0
gd u18 ?: u16 u16 u17
gd u19 +- u18 0 cd2
gd u20 +- u18 0 21600000
gd u21 ?: u19 u20 u18
gd maxAng abs u21
gd aAng pin 0 adj2 maxAng
gd ptAng +- enAng aAng 0
gd wtA sin rw3 ptAng
gd htA cos rh3 ptAng
gd dxA cat2 rw3 htA wtA
gd dyA sat2 rh3 htA wtA
gd xA +- hc dxA 0
gd yA +- vc dyA 0
gd wtE sin rw1 stAng
gd htE cos rh1 stAng
gd dxE cat2 rw1 htE wtE
gd dyE sat2 rh1 htE wtE
gd xE +- hc dxE 0
gd yE +- vc dyE 0
gd dxG cos thh ptAng
gd dyG sin thh ptAng
gd xG +- xH dxG 0
gd yG +- yH dyG 0
gd dxB cos thh ptAng
gd dyB sin thh ptAng
gd xB +- xH 0 dxB 0
gd yB +- yH 0 dyB 0
gd sx1 +- xB 0 hc
gd sy1 +- yB 0 vc
gd sx2 +- xG 0 hc
gd sy2 +- yG 0 vc
gd rO min rw1 rh1
gd x1O */ sx1 rO rw1
gd y1O */ sy1 rO rh1
gd x2O */ sx2 rO rw1
gd y2O */ sy2 rO rh1
gd dxO +- x2O 0 x1O
gd dyO +- y2O 0 y1O
gd dO mod dxO dyO 0
gd q1 */ x1O y2O 1
gd q2 */ x2O y1O 1
gd DO +- q1 0 q2
gd q3 */ rO rO 1
gd q4 */ dO dO 1
gd q5 */ q3 q4 1
gd q6 */ DO DO 1
gd q7 +- q5 0 q6
gd q8 max q7 0
gd sdelO sqrt q8
gd ndyO */ dyO -1 1
gd sdyO ?: ndyO -1 1
gd q9 */ sdyO dxO 1
gd q10 */ q9 sdelO 1
gd q11 */ DO dyO 1
gd dxF1 +/ q11 q10 q4
gd q12 +- q11 0 q10
gd dxF2 */ q12 1 q4
gd adyO abs dyO
gd q13 */ adyO sdelO 1
gd q14 */ DO dxO -1
gd dyF1 +/ q14 q13 q4
gd q15 +- q14 0 q13
gd dyF2 */ q15 1 q4
gd q16 +- x2O 0 dxF1
gd q17 +- x2O 0 dxF2
gd q18 +- y2O 0 dyF1
gd q19 +- y2O 0 dyF2
gd q20 mod q16 q18 0
gd q21 mod q17 q19 0
gd q22 +- q21 0 q20
gd dxF ?: q22 dxF1 dxF2
gd dyF ?: q22 dyF1 dyF2
gd sdxF */ dxF rw1 rO
gd sdyF */ dyF rh1 rO
gd xF +- hc sdxF 0
gd yF +- vc sdyF 0
gd x1I */ sx1 rI rw2
gd y1I */ sy1 rI rh2
gd x2I */ sx2 rI rw2
gd y2I */ sy2 rI rh2
gd dxI +- x2I 0 x1I
gd dyI +- y2I 0 y1I
gd dI mod dxI dyI 0
gd v1 */ x1I y2I 1
gd v2 */ x2I y1I 1
gd DI +- v1 0 v2
gd v3 */ rI rI 1
gd v4 */ dI dI 1
gd v5 */ v3 v4 1
gd v6 */ DI DI 1
gd v7 +- v5 0 v6
gd v8 max v7 0
gd sdelI sqrt v8
gd v9 */ sdyO dxI 1
gd v10 */ v9 sdelI 1
gd v11 */ DI dyI 1
gd dxC1 +/ v11 v10 v4
gd v12 +- v11 0 v10
gd dxC2 */ v12 1 v4
gd adyI abs dyI
gd v13 */ adyI sdelI 1
gd v14 */ DI dxI -1
gd dyC1 +/ v14 v13 v4
gd v15 +- v14 0 v13
gd dyC2 */ v15 1 v4
gd v16 +- x1I 0 dxC1
gd v17 +- x1I 0 dxC2
gd v18 +- y1I 0 dyC1
gd v19 +- y1I 0 dyC2
gd v20 mod v16 v18 0
gd v21 mod v17 v19 0
gd v22 +- v21 0 v20
gd dxC ?: v22 dxC1 dxC2
gd dyC ?: v22 dyC1 dyC2
gd sdxC */ dxC rw2 rI
gd sdyC */ dyC rh2 rI
gd xC +- hc sdxC 0
gd yC +- vc sdyC 0
gd ist0 at2 sdxC sdyC
gd ist1 +- ist0 21600000 0
gd istAng ?: ist0 ist0 ist1
gd isw1 +- stAng 0 istAng
gd isw2 +- isw1 0 21600000
gd iswAng ?: isw1 isw2 isw1
gd p1 +- xF 0 xC
gd p2 +- yF 0 yC
gd p3 mod p1 p2 0
gd p4 */ p3 1 2
gd p5 +- p4 0 thh
gd xGp ?: p5 xF xG
gd yGp ?: p5 yF yG
gd xBp ?: p5 xC xB
gd yBp ?: p5 yC yB
gd en0 at2 sdxF sdyF
gd en1 +- en0 21600000 0
gd en2 ?: en0 en0 en1
gd sw0 +- en2 0 stAng
gd sw1 +- sw0 21600000 0
gd swAng ?: sw0 sw0 sw1
gd wtI sin rw3 stAng
gd htI cos rh3 stAng
gd dxI cat2 rw3 htI wtI
gd dyI sat2 rh3 htI wtI
gd xI +- hc dxI 0
gd yI +- vc dyI 0
gd aI +- stAng 0 cd4
gd aA +- ptAng cd4 0
gd aB +- ptAng cd2 0
gd idx cos rw1 2700000
gd idy sin rh1 2700000
gd il +- hc 0 idx
gd ir +- hc idx 0
gd it +- vc 0 idy
gd ib +- vc idy 0
rect il it ir ib
path 0 0 norm 1
M xE yE
A rw1 rh1 stAng swAng
L xGp yGp
L xA yA
L xBp yBp
L xC yC
A rw2 rh2 istAng iswAng
Z
)"},
    {"cloud", R"(gd il */ w 2977 21600
gd it */ h 3262 21600
gd ir */ w 17087 21600
gd ib */ h 17337 21600
gd g27 */ w 67 21600
gd g28 */ h 21577 21600
gd g29 */ w 21582 21600
gd g30 */ h 1235 21600
rect il it ir ib
path 43200 43200 norm 1
M 3900 14370
A 6753 9190 -11429249 7426832
A 5333 7267 -8646143 5396714
A 4365 5945 -8748475 5983381
A 4857 6595 -7859164 7034504
A 5333 7273 -4722533 6541615
A 6775 9220 -2776035 7816140
A 5785 7867 37501 6842000
A 6752 9215 1347096 6910353
A 7720 10543 3974558 4542661
A 4360 5918 -16496525 8804134
A 4345 5945 -14809710 9151131
Z
path 43200 43200 none 1
M 4693 26177
A 4345 5945 5204520 1585770
M 6928 34899
A 4360 5918 4416628 686848
M 16478 39090
A 6752 9215 8257449 844866
M 28827 34751
A 6752 9215 387196 959901
M 34129 22954
A 5785 7867 -4217541 4255042
M 41798 15354
A 5333 7273 1819082 1665090
M 38324 5426
A 4857 6595 -824660 891534
M 29078 3952
A 4857 6595 -8950887 1091722
M 22141 4720
A 4365 5945 -9809656 1061181
M 14000 5192
A 6753 9190 -4002417 739161
M 4127 15789
A 6753 9190 9459261 711490
)"},
    {"cloudCallout", R"(av adj1 val -20833
av adj2 val 62500
gd dxPos */ w adj1 100000
gd dyPos */ h adj2 100000
gd xPos +- hc dxPos 0
gd yPos +- vc dyPos 0
gd ht cat2 hd2 dxPos dyPos
gd wt sat2 wd2 dxPos dyPos
gd g2 cat2 wd2 ht wt
gd g3 sat2 hd2 ht wt
gd g4 +- hc g2 0
gd g5 +- vc g3 0
gd g6 +- g4 0 xPos
gd g7 +- g5 0 yPos
gd g8 mod g6 g7 0
gd g9 */ ss 6600 21600
gd g10 +- g8 0 g9
gd g11 */ g10 1 3
gd g12 */ ss 1800 21600
gd g13 +- g11 g12 0
gd g14 */ g13 g6 g8
gd g15 */ g13 g7 g8
gd g16 +- g14 xPos 0
gd g17 +- g15 yPos 0
gd g18 */ ss 4800 21600
gd g19 */ g11 2 1
gd g20 +- g18 g19 0
gd g21 */ g20 g6 g8
gd g22 */ g20 g7 g8
gd g23 +- g21 xPos 0
gd g24 +- g22 yPos 0
gd g25 */ ss 1200 21600
gd g26 */ ss 600 21600
gd x23 +- xPos g26 0
gd x24 +- g16 g25 0
gd x25 +- g23 g12 0
gd il */ w 2977 21600
gd it */ h 3262 21600
gd ir */ w 17087 21600
gd ib */ h 17337 21600
gd g27 */ w 67 21600
gd g28 */ h 21577 21600
gd g29 */ w 21582 21600
gd g30 */ h 1235 21600
gd pang at2 dxPos dyPos
rect il it ir ib
path 43200 43200 norm 1
M 3900 14370
A 6753 9190 -11429249 7426832
A 5333 7267 -8646143 5396714
A 4365 5945 -8748475 5983381
A 4857 6595 -7859164 7034504
A 5333 7273 -4722533 6541615
A 6775 9220 -2776035 7816140
A 5785 7867 37501 6842000
A 6752 9215 1347096 6910353
A 7720 10543 3974558 4542661
A 4360 5918 -16496525 8804134
A 4345 5945 -14809710 9151131
Z
path 0 0 norm 1
M x23 yPos
A g26 g26 0 21600000
Z
path 0 0 norm 1
M x24 g17
A g25 g25 0 21600000
Z
path 0 0 norm 1
M x25 g24
A g12 g12 0 21600000
Z
path 43200 43200 none 1
M 4693 26177
A 4345 5945 5204520 1585770
M 6928 34899
A 4360 5918 4416628 686848
M 16478 39090
A 6752 9215 8257449 844866
M 28827 34751
A 6752 9215 387196 959901
M 34129 22954
A 5785 7867 -4217541 4255042
M 41798 15354
A 5333 7273 1819082 1665090
M 38324 5426
A 4857 6595 -824660 891534
M 29078 3952
A 4857 6595 -8950887 1091722
M 22141 4720
A 4365 5945 -9809656 1061181
M 14000 5192
A 6753 9190 -4002417 739161
M 4127 15789
A 6753 9190 9459261 711490
)"},
    {"corner", R"(av adj1 val 50000
av adj2 val 50000
gd maxAdj1 */ 100000 h ss
gd maxAdj2 */ 100000 w ss
gd a1 pin 0 adj1 maxAdj1
gd a2 pin 0 adj2 maxAdj2
gd x1 */ ss a2 100000
gd dy1 */ ss a1 100000
gd y1 +- b 0 dy1
gd cx1 */ x1 1 2
gd cy1 +/ y1 b 2
gd d +- w 0 h
gd it ?: d y1 t
gd ir ?: d r x1
rect l it ir b
path 0 0 norm 1
M l t
L x1 t
L x1 y1
L r y1
L r b
L l b
Z
)"},
    {"cornerTabs", R"(gd md mod w h 0
gd dx */ 1 md 20
gd y1 +- 0 b dx
gd x1 +- 0 r dx
rect dx dx x1 y1
path 0 0 norm 1
M l t
L dx t
L l dx
Z
path 0 0 norm 1
M l y1
L dx b
L l b
Z
path 0 0 norm 1
M x1 t
L r t
L r dx
Z
path 0 0 norm 1
M r y1
L r b
L x1 b
Z
)"},
    {"cube", R"(av adj val 25000
gd a pin 0 adj 100000
gd y1 */ ss a 100000
gd y4 +- b 0 y1
gd y2 */ y4 1 2
gd y3 +/ y1 b 2
gd x4 +- r 0 y1
gd x2 */ x4 1 2
gd x3 +/ y1 r 2
rect l y1 x4 b
path 0 0 norm 0
M l y1
L x4 y1
L x4 b
L l b
Z
path 0 0 darkenLess 0
M x4 y1
L r t
L r y4
L x4 b
Z
path 0 0 lightenLess 0
M l y1
L y1 t
L r t
L x4 y1
Z
path 0 0 none 1
M l y1
L y1 t
L r t
L r y4
L x4 b
L l b
Z
M l y1
L x4 y1
L r t
M x4 y1
L x4 b
)"},
    {"curvedConnector2", R"(rect l t r b
path 0 0 none 1
M l t
C wd2 t r hd2 r b
)"},
    {"curvedConnector3", R"(av adj1 val 50000
gd x2 */ w adj1 100000
gd x1 +/ l x2 2
gd x3 +/ r x2 2
gd y3 */ h 3 4
rect l t r b
path 0 0 none 1
M l t
C x1 t x2 hd4 x2 vc
C x2 y3 x3 b r b
)"},
    {"curvedConnector4", R"(av adj1 val 50000
av adj2 val 50000
gd x2 */ w adj1 100000
gd x1 +/ l x2 2
gd x3 +/ r x2 2
gd x4 +/ x2 x3 2
gd x5 +/ x3 r 2
gd y4 */ h adj2 100000
gd y1 +/ t y4 2
gd y2 +/ t y1 2
gd y3 +/ y1 y4 2
gd y5 +/ b y4 2
rect l t r b
path 0 0 none 1
M l t
C x1 t x2 y2 x2 y1
C x2 y3 x4 y4 x3 y4
C x5 y4 r y5 r b
)"},
    {"curvedConnector5", R"(av adj1 val 50000
av adj2 val 50000
av adj3 val 50000
gd x3 */ w adj1 100000
gd x6 */ w adj3 100000
gd x1 +/ x3 x6 2
gd x2 +/ l x3 2
gd x4 +/ x3 x1 2
gd x5 +/ x6 x1 2
gd x7 +/ x6 r 2
gd y4 */ h adj2 100000
gd y1 +/ t y4 2
gd y2 +/ t y1 2
gd y3 +/ y1 y4 2
gd y5 +/ b y4 2
gd y6 +/ y5 y4 2
gd y7 +/ y5 b 2
rect l t r b
path 0 0 none 1
M l t
C x2 t x3 y2 x3 y1
C x3 y3 x4 y4 x1 y4
C x5 y4 x6 y6 x6 y5
C x6 y7 x7 b r b
)"},
    {"curvedDownArrow", R"(av adj1 val 25000
av adj2 val 50000
av adj3 val 25000
gd maxAdj2 */ 50000 w ss
gd a2 pin 0 adj2 maxAdj2
gd a1 pin 0 adj1 100000
gd th */ ss a1 100000
gd aw */ ss a2 100000
gd q1 +/ th aw 4
gd wR +- wd2 0 q1
gd q7 */ wR 2 1
gd q8 */ q7 q7 1
gd q9 */ th th 1
gd q10 +- q8 0 q9
gd q11 sqrt q10
gd idy */ q11 h q7
gd maxAdj3 */ 100000 idy ss
gd a3 pin 0 adj3 maxAdj3
gd ah */ ss adj3 100000
gd x3 +- wR th 0
gd q2 */ h h 1
gd q3 */ ah ah 1
gd q4 +- q2 0 q3
gd q5 sqrt q4
gd dx */ q5 wR h
gd x5 +- wR dx 0
gd x7 +- x3 dx 0
gd q6 +- aw 0 th
gd dh */ q6 1 2
gd x4 +- x5 0 dh
gd x8 +- x7 dh 0
gd aw2 */ aw 1 2
gd x6 +- r 0 aw2
gd y1 +- b 0 ah
gd swAng at2 ah dx
gd mswAng +- 0 0 swAng
gd iy +- b 0 idy
gd ix +/ wR x3 2
gd q12 */ th 1 2
gd dang2 at2 idy q12
gd stAng +- 3cd4 swAng 0
gd stAng2 +- 3cd4 0 dang2
gd swAng2 +- dang2 0 cd4
gd swAng3 +- cd4 dang2 0
rect l t r b
path 0 0 norm 0
M x6 b
L x4 y1
L x5 y1
A wR h stAng mswAng
L x3 t
A wR h 3cd4 swAng
L x8 y1
Z
path 0 0 darkenLess 0
M ix iy
A wR h stAng2 swAng2
L l b
A wR h cd2 swAng3
Z
path 0 0 none 1
M ix iy
A wR h stAng2 swAng2
L l b
A wR h cd2 cd4
L x3 t
A wR h 3cd4 swAng
L x8 y1
L x6 b
L x4 y1
L x5 y1
A wR h stAng mswAng
)"},
    {"curvedLeftArrow", R"(av adj1 val 25000
av adj2 val 50000
av adj3 val 25000
gd maxAdj2 */ 50000 h ss
gd a2 pin 0 adj2 maxAdj2
gd a1 pin 0 adj1 a2
gd th */ ss a1 100000
gd aw */ ss a2 100000
gd q1 +/ th aw 4
gd hR +- hd2 0 q1
gd q7 */ hR 2 1
gd q8 */ q7 q7 1
gd q9 */ th th 1
gd q10 +- q8 0 q9
gd q11 sqrt q10
gd idx */ q11 w q7
gd maxAdj3 */ 100000 idx ss
gd a3 pin 0 adj3 maxAdj3
gd ah */ ss a3 100000
gd y3 +- hR th 0
gd q2 */ w w 1
gd q3 */ ah ah 1
gd q4 +- q2 0 q3
gd q5 sqrt q4
gd dy */ q5 hR w
gd y5 +- hR dy 0
gd y7 +- y3 dy 0
gd q6 +- aw 0 th
gd dh */ q6 1 2
gd y4 +- y5 0 dh
gd y8 +- y7 dh 0
gd aw2 */ aw 1 2
gd y6 +- b 0 aw2
gd x1 +- l ah 0
gd swAng at2 ah dy
gd mswAng +- 0 0 swAng
gd ix +- l idx 0
gd iy +/ hR y3 2
gd q12 */ th 1 2
gd dang2 at2 idx q12
gd swAng2 +- dang2 0 swAng
gd swAng3 +- swAng dang2 0
gd stAng3 +- 0 0 dang2
rect l t r b
path 0 0 norm 0
M l y6
L x1 y4
L x1 y5
A w hR swAng swAng2
A w hR stAng3 swAng3
L x1 y8
Z
path 0 0 darkenLess 0
M r y3
A w hR 0 -5400000
L l t
A w hR 3cd4 cd4
Z
path 0 0 none 1
M r y3
A w hR 0 -5400000
L l t
A w hR 3cd4 cd4
L r y3
A w hR 0 swAng
L x1 y8
L l y6
L x1 y4
L x1 y5
A w hR swAng swAng2
)"},
    {"curvedRightArrow", R"(av adj1 val 25000
av adj2 val 50000
av adj3 val 25000
gd maxAdj2 */ 50000 h ss
gd a2 pin 0 adj2 maxAdj2
gd a1 pin 0 adj1 a2
gd th */ ss a1 100000
gd aw */ ss a2 100000
gd q1 +/ th aw 4
gd hR +- hd2 0 q1
gd q7 */ hR 2 1
gd q8 */ q7 q7 1
gd q9 */ th th 1
gd q10 +- q8 0 q9
gd q11 sqrt q10
gd idx */ q11 w q7
gd maxAdj3 */ 100000 idx ss
gd a3 pin 0 adj3 maxAdj3
gd ah */ ss a3 100000
gd y3 +- hR th 0
gd q2 */ w w 1
gd q3 */ ah ah 1
gd q4 +- q2 0 q3
gd q5 sqrt q4
gd dy */ q5 hR w
gd y5 +- hR dy 0
gd y7 +- y3 dy 0
gd q6 +- aw 0 th
gd dh */ q6 1 2
gd y4 +- y5 0 dh
gd y8 +- y7 dh 0
gd aw2 */ aw 1 2
gd y6 +- b 0 aw2
gd x1 +- r 0 ah
gd swAng at2 ah dy
gd stAng +- cd2 0 swAng
gd mswAng +- 0 0 swAng
gd ix +- r 0 idx
gd iy +/ hR y3 2
gd q12 */ th 1 2
gd dang2 at2 idx q12
gd swAng2 +- dang2 0 cd4
gd swAng3 +- cd4 dang2 0
gd stAng3 +- cd2 0 dang2
rect l t r b
path 0 0 norm 0
M l hR
A w hR cd2 mswAng
L x1 y4
L r y6
L x1 y8
L x1 y7
A w hR stAng swAng
Z
path 0 0 darkenLess 0
M r th
A w hR 3cd4 swAng2
A w hR stAng3 swAng3
Z
path 0 0 none 1
M l hR
A w hR cd2 mswAng
L x1 y4
L r y6
L x1 y8
L x1 y7
A w hR stAng swAng
L l hR
A w hR cd2 cd4
L r th
A w hR 3cd4 swAng2
)"},
    {"curvedUpArrow", R"(av adj1 val 25000
av adj2 val 50000
av adj3 val 25000
gd maxAdj2 */ 50000 w ss
gd a2 pin 0 adj2 maxAdj2
gd a1 pin 0 adj1 100000
gd th */ ss a1 100000
gd aw */ ss a2 100000
gd q1 +/ th aw 4
gd wR +- wd2 0 q1
gd q7 */ wR 2 1
gd q8 */ q7 q7 1
gd q9 */ th th 1
gd q10 +- q8 0 q9
gd q11 sqrt q10
gd idy */ q11 h q7
gd maxAdj3 */ 100000 idy ss
gd a3 pin 0 adj3 maxAdj3
gd ah */ ss adj3 100000
gd x3 +- wR th 0
gd q2 */ h h 1
gd q3 */ ah ah 1
gd q4 +- q2 0 q3
gd q5 sqrt q4
gd dx */ q5 wR h
gd x5 +- wR dx 0
gd x7 +- x3 dx 0
gd q6 +- aw 0 th
gd dh */ q6 1 2
gd x4 +- x5 0 dh
gd x8 +- x7 dh 0
gd aw2 */ aw 1 2
gd x6 +- r 0 aw2
gd y1 +- t ah 0
gd swAng at2 ah dx
gd mswAng +- 0 0 swAng
gd iy +- t idy 0
gd ix +/ wR x3 2
gd q12 */ th 1 2
gd dang2 at2 idy q12
gd swAng2 +- dang2 0 swAng
gd mswAng2 +- 0 0 swAng2
gd stAng3 +- cd4 0 swAng
gd swAng3 +- swAng dang2 0
gd stAng2 +- cd4 0 dang2
rect l t r b
path 0 0 norm 0
M x6 t
L x8 y1
L x7 y1
A wR h stAng3 swAng3
A wR h stAng2 swAng2
L x4 y1
Z
path 0 0 darkenLess 0
M wR b
A wR h cd4 cd4
L th t
A wR h cd2 -5400000
Z
path 0 0 none 1
M ix iy
A wR h stAng2 swAng2
L x4 y1
L x6 t
L x8 y1
L x7 y1
A wR h stAng3 swAng
L wR b
A wR h cd4 cd4
L th t
A wR h cd2 -5400000
)"},
    {"decagon", R"(av vf val 105146
gd shd2 */ hd2 vf 100000
gd dx1 cos wd2 2160000
gd dx2 cos wd2 4320000
gd x1 +- hc 0 dx1
gd x2 +- hc 0 dx2
gd x3 +- hc dx2 0
gd x4 +- hc dx1 0
gd dy1 sin shd2 4320000
gd dy2 sin shd2 2160000
gd y1 +- vc 0 dy1
gd y2 +- vc 0 dy2
gd y3 +- vc dy2 0
gd y4 +- vc dy1 0
rect x1 y2 x4 y3
path 0 0 norm 1
M l vc
L x1 y2
L x2 y1
L x3 y1
L x4 y2
L r vc
L x4 y3
L x3 y4
L x2 y4
L x1 y3
Z
)"},
    {"diagStripe", R"(av adj val 50000
gd a pin 0 adj 100000
gd x2 */ w a 100000
gd x1 */ x2 1 2
gd x3 +/ x2 r 2
gd y2 */ h a 100000
gd y1 */ y2 1 2
gd y3 +/ y2 b 2
rect l t x3 y3
path 0 0 norm 1
M l y2
L x2 t
L r t
L l b
Z
)"},
    {"diamond", R"(gd ir */ w 3 4
gd ib */ h 3 4
rect wd4 hd4 ir ib
path 0 0 norm 1
M l vc
L hc t
L r vc
L hc b
Z
)"},
    {"dodecagon", R"(gd x1 */ w 2894 21600
gd x2 */ w 7906 21600
gd x3 */ w 13694 21600
gd x4 */ w 18706 21600
gd y1 */ h 2894 21600
gd y2 */ h 7906 21600
gd y3 */ h 13694 21600
gd y4 */ h 18706 21600
rect x1 y1 x4 y4
path 0 0 norm 1
M l y2
L x1 y1
L x2 t
L x3 t
L x4 y1
L r y2
L r y3
L x4 y4
L x3 b
L x2 b
L x1 y4
L l y3
Z
)"},
    {"donut", R"(av adj val 25000
gd a pin 0 adj 50000
gd dr */ ss a 100000
gd iwd2 +- wd2 0 dr
gd ihd2 +- hd2 0 dr
gd idx cos wd2 2700000
gd idy sin hd2 2700000
gd il +- hc 0 idx
gd ir +- hc idx 0
gd it +- vc 0 idy
gd ib +- vc idy 0
rect il it ir ib
path 0 0 norm 1
M l vc
A wd2 hd2 cd2 cd4
A wd2 hd2 3cd4 cd4
A wd2 hd2 0 cd4
A wd2 hd2 cd4 cd4
Z
M dr vc
A iwd2 ihd2 cd2 -5400000
A iwd2 ihd2 cd4 -5400000
A iwd2 ihd2 0 -5400000
A iwd2 ihd2 3cd4 -5400000
Z
)"},
    {"doubleWave", R"(av adj1 val 6250
av adj2 val 0
gd a1 pin 0 adj1 12500
gd a2 pin -10000 adj2 10000
gd y1 */ h a1 100000
gd dy2 */ y1 10 3
gd y2 +- y1 0 dy2
gd y3 +- y1 dy2 0
gd y4 +- b 0 y1
gd y5 +- y4 0 dy2
gd y6 +- y4 dy2 0
gd dx1 */ w a2 100000
gd of2 */ w a2 50000
gd x1 abs dx1
gd dx2 ?: of2 0 of2
gd x2 +- l 0 dx2
gd dx8 ?: of2 of2 0
gd x8 +- r 0 dx8
gd dx3 +/ dx2 x8 6
gd x3 +- x2 dx3 0
gd dx4 +/ dx2 x8 3
gd x4 +- x2 dx4 0
gd x5 +/ x2 x8 2
gd x6 +- x5 dx3 0
gd x7 +/ x6 x8 2
gd x9 +- l dx8 0
gd x15 +- r dx2 0
gd x10 +- x9 dx3 0
gd x11 +- x9 dx4 0
gd x12 +/ x9 x15 2
gd x13 +- x12 dx3 0
gd x14 +/ x13 x15 2
gd x16 +- r 0 x1
gd xAdj +- hc dx1 0
gd il max x2 x9
gd ir min x8 x15
gd it */ h a1 50000
gd ib +- b 0 it
rect il it ir ib
path 0 0 norm 1
M x2 y1
C x3 y2 x4 y3 x5 y1
C x6 y2 x7 y3 x8 y1
L x15 y4
C x14 y6 x13 y5 x12 y4
C x11 y6 x10 y5 x9 y4
Z
)"},
    {"downArrow", R"(av adj1 val 50000
av adj2 val 50000
gd maxAdj2 */ 100000 h ss
gd a1 pin 0 adj1 100000
gd a2 pin 0 adj2 maxAdj2
gd dy1 */ ss a2 100000
gd y1 +- b 0 dy1
gd dx1 */ w a1 200000
gd x1 +- hc 0 dx1
gd x2 +- hc dx1 0
gd dy2 */ x1 dy1 wd2
gd y2 +- y1 dy2 0
rect x1 t x2 y2
path 0 0 norm 1
M l y1
L x1 y1
L x1 t
L x2 t
L x2 y1
L r y1
L hc b
Z
)"},
    {"downArrowCallout", R"(av adj1 val 25000
av adj2 val 25000
av adj3 val 25000
av adj4 val 64977
gd maxAdj2 */ 50000 w ss
gd a2 pin 0 adj2 maxAdj2
gd maxAdj1 */ a2 2 1
gd a1 pin 0 adj1 maxAdj1
gd maxAdj3 */ 100000 h ss
gd a3 pin 0 adj3 maxAdj3
gd q2 */ a3 ss h
gd maxAdj4 +- 100000 0 q2
gd a4 pin 0 adj4 maxAdj4
gd dx1 */ ss a2 100000
gd dx2 */ ss a1 200000
gd x1 +- hc 0 dx1
gd x2 +- hc 0 dx2
gd x3 +- hc dx2 0
gd x4 +- hc dx1 0
gd dy3 */ ss a3 100000
gd y3 +- b 0 dy3
gd y2 */ h a4 100000
gd y1 */ y2 1 2
rect l t r y2
path 0 0 norm 1
M l t
L r t
L r y2
L x3 y2
L x3 y3
L x4 y3
L hc b
L x1 y3
L x2 y3
L x2 y2
L l y2
Z
)"},
    {"ellipse", R"(gd idx cos wd2 2700000
gd idy sin hd2 2700000
gd il +- hc 0 idx
gd ir +- hc idx 0
gd it +- vc 0 idy
gd ib +- vc idy 0
rect il it ir ib
path 0 0 norm 1
M l vc
A wd2 hd2 cd2 cd4
A wd2 hd2 3cd4 cd4
A wd2 hd2 0 cd4
A wd2 hd2 cd4 cd4
Z
)"},
    {"ellipseRibbon", R"(av adj1 val 25000
av adj2 val 50000
av adj3 val 12500
gd a1 pin 0 adj1 100000
gd a2 pin 25000 adj2 75000
gd q10 +- 100000 0 a1
gd q11 */ q10 1 2
gd q12 +- a1 0 q11
gd minAdj3 max 0 q12
gd a3 pin minAdj3 adj3 a1
gd dx2 */ w a2 200000
gd x2 +- hc 0 dx2
gd x3 +- x2 wd8 0
gd x4 +- r 0 x3
gd x5 +- r 0 x2
gd x6 +- r 0 wd8
gd dy1 */ h a3 100000
gd f1 */ 4 dy1 w
gd q1 */ x3 x3 w
gd q2 +- x3 0 q1
gd y1 */ f1 q2 1
gd cx1 */ x3 1 2
gd cy1 */ f1 cx1 1
gd cx2 +- r 0 cx1
gd q1 */ h a1 100000
gd dy3 +- q1 0 dy1
gd q3 */ x2 x2 w
gd q4 +- x2 0 q3
gd q5 */ f1 q4 1
gd y3 +- q5 dy3 0
gd q6 +- dy1 dy3 y3
gd q7 +- q6 dy1 0
gd cy3 +- q7 dy3 0
gd rh +- b 0 q1
gd q8 */ dy1 14 16
gd y2 +/ q8 rh 2
gd y5 +- q5 rh 0
gd y6 +- y3 rh 0
gd cx4 */ x2 1 2
gd q9 */ f1 cx4 1
gd cy4 +- q9 rh 0
gd cx5 +- r 0 cx4
gd cy6 +- cy3 rh 0
gd y7 +- y1 dy3 0
gd cy7 +- q1 q1 y7
gd y8 +- b 0 dy1
rect x2 q1 x5 y6
path 0 0 norm 0
M l t
Q cx1 cy1 x3 y1
L x2 y3
Q hc cy3 x5 y3
L x4 y1
Q cx2 cy1 r t
L x6 y2
L r rh
Q cx5 cy4 x5 y5
L x5 y6
Q hc cy6 x2 y6
L x2 y5
Q cx4 cy4 l rh
L wd8 y2
Z
path 0 0 darkenLess 0
M x3 y7
L x3 y1
L x2 y3
Q hc cy3 x5 y3
L x4 y1
L x4 y7
Q hc cy7 x3 y7
Z
path 0 0 none 1
M l t
Q cx1 cy1 x3 y1
L x2 y3
Q hc cy3 x5 y3
L x4 y1
Q cx2 cy1 r t
L x6 y2
L r rh
Q cx5 cy4 x5 y5
L x5 y6
Q hc cy6 x2 y6
L x2 y5
Q cx4 cy4 l rh
L wd8 y2
Z
M x2 y5
L x2 y3
M x5 y3
L x5 y5
M x3 y1
L x3 y7
M x4 y7
L x4 y1
)"},
    {"ellipseRibbon2", R"(av adj1 val 25000
av adj2 val 50000
av adj3 val 12500
gd a1 pin 0 adj1 100000
gd a2 pin 25000 adj2 75000
gd q10 +- 100000 0 a1
gd q11 */ q10 1 2
gd q12 +- a1 0 q11
gd minAdj3 max 0 q12
gd a3 pin minAdj3 adj3 a1
gd dx2 */ w a2 200000
gd x2 +- hc 0 dx2
gd x3 +- x2 wd8 0
gd x4 +- r 0 x3
gd x5 +- r 0 x2
gd x6 +- r 0 wd8
gd dy1 */ h a3 100000
gd f1 */ 4 dy1 w
gd q1 */ x3 x3 w
gd q2 +- x3 0 q1
gd u1 */ f1 q2 1
gd y1 +- b 0 u1
gd cx1 */ x3 1 2
gd cu1 */ f1 cx1 1
gd cy1 +- b 0 cu1
gd cx2 +- r 0 cx1
gd q1 */ h a1 100000
gd dy3 +- q1 0 dy1
gd q3 */ x2 x2 w
gd q4 +- x2 0 q3
gd q5 */ f1 q4 1
gd u3 +- q5 dy3 0
gd y3 +- b 0 u3
gd q6 +- dy1 dy3 u3
gd q7 +- q6 dy1 0
gd cu3 +- q7 dy3 0
gd cy3 +- b 0 cu3
gd rh +- b 0 q1
gd q8 */ dy1 14 16
gd u2 +/ q8 rh 2
gd y2 +- b 0 u2
gd u5 +- q5 rh 0
gd y5 +- b 0 u5
gd u6 +- u3 rh 0
gd y6 +- b 0 u6
gd cx4 */ x2 1 2
gd q9 */ f1 cx4 1
gd cu4 +- q9 rh 0
gd cy4 +- b 0 cu4
gd cx5 +- r 0 cx4
gd cu6 +- cu3 rh 0
gd cy6 +- b 0 cu6
gd u7 +- u1 dy3 0
gd y7 +- b 0 u7
gd cu7 +- q1 q1 u7
gd cy7 +- b 0 cu7
rect x2 y6 x5 rh
path 0 0 norm 0
M l b
Q cx1 cy1 x3 y1
L x2 y3
Q hc cy3 x5 y3
L x4 y1
Q cx2 cy1 r b
L x6 y2
L r q1
Q cx5 cy4 x5 y5
L x5 y6
Q hc cy6 x2 y6
L x2 y5
Q cx4 cy4 l q1
L wd8 y2
Z
path 0 0 darkenLess 0
M x3 y7
L x3 y1
L x2 y3
Q hc cy3 x5 y3
L x4 y1
L x4 y7
Q hc cy7 x3 y7
Z
path 0 0 none 1
M l b
L wd8 y2
L l q1
Q cx4 cy4 x2 y5
L x2 y6
Q hc cy6 x5 y6
L x5 y5
Q cx5 cy4 r q1
L x6 y2
L r b
Q cx2 cy1 x4 y1
L x5 y3
Q hc cy3 x2 y3
L x3 y1
Q cx1 cy1 l b
Z
M x2 y3
L x2 y5
M x5 y5
L x5 y3
M x3 y7
L x3 y1
M x4 y1
L x4 y7
)"},
    {"flowChartAlternateProcess", R"(gd x2 +- r 0 ssd6
gd y2 +- b 0 ssd6
gd il */ ssd6 29289 100000
gd ir +- r 0 il
gd ib +- b 0 il
rect il il ir ib
path 0 0 norm 1
M l ssd6
A ssd6 ssd6 cd2 cd4
L x2 t
A ssd6 ssd6 3cd4 cd4
L r y2
A ssd6 ssd6 0 cd4
L ssd6 b
A ssd6 ssd6 cd4 cd4
Z
)"},
    {"flowChartCollate", R"(gd ir */ w 3 4
gd ib */ h 3 4
rect wd4 hd4 ir ib
path 2 2 norm 1
M 0 0
L 2 0
L 1 1
L 2 2
L 0 2
L 1 1
Z
)"},
    {"flowChartConnector", R"(gd idx cos wd2 2700000
gd idy sin hd2 2700000
gd il +- hc 0 idx
gd ir +- hc idx 0
gd it +- vc 0 idy
gd ib +- vc idy 0
rect il it ir ib
path 0 0 norm 1
M l vc
A wd2 hd2 cd2 cd4
A wd2 hd2 3cd4 cd4
A wd2 hd2 0 cd4
A wd2 hd2 cd4 cd4
Z
)"},
    {"flowChartDecision", R"(gd ir */ w 3 4
gd ib */ h 3 4
rect wd4 hd4 ir ib
path 2 2 norm 1
M 0 1
L 1 0
L 2 1
L 1 2
Z
)"},
    {"flowChartDelay", R"(gd idx cos wd2 2700000
gd idy sin hd2 2700000
gd ir +- hc idx 0
gd it +- vc 0 idy
gd ib +- vc idy 0
rect l it ir ib
path 0 0 norm 1
M l t
L hc t
A wd2 hd2 3cd4 cd2
L l b
Z
)"},
    {"flowChartDisplay", R"(gd x2 */ w 5 6
rect wd6 t x2 b
path 6 6 norm 1
M 0 3
L 1 0
L 5 0
A 1 3 3cd4 cd2
L 1 6
Z
)"},
    {"flowChartDocument", R"(gd y1 */ h 17322 21600
gd y2 */ h 20172 21600
rect l t r y1
path 21600 21600 norm 1
M 0 0
L 21600 0
L 21600 17322
C 10800 17322 10800 23922 0 20172
Z
)"},
    {"flowChartExtract", R"(gd x2 */ w 3 4
rect wd4 vc x2 b
path 2 2 norm 1
M 0 2
L 1 0
L 2 2
Z
)"},
    {"flowChartInputOutput", R"(gd x3 */ w 2 5
gd x4 */ w 3 5
gd x5 */ w 4 5
gd x6 */ w 9 10
rect wd5 t x5 b
path 5 5 norm 1
M 0 5
L 1 0
L 5 0
L 4 5
Z
)"},
    {"flowChartInternalStorage", R"(rect wd8 hd8 r b
path 1 1 norm 0
M 0 0
L 1 0
L 1 1
L 0 1
Z
path 8 8 none 1
M 1 0
L 1 8
M 0 1
L 8 1
path 1 1 none 1
M 0 0
L 1 0
L 1 1
L 0 1
Z
)"},
    {"flowChartMagneticDisk", R"(gd y3 */ h 5 6
rect l hd3 r y3
path 6 6 norm 0
M 0 1
A 3 1 cd2 cd2
L 6 5
A 3 1 0 cd2
Z
path 6 6 none 1
M 6 1
A 3 1 0 cd2
path 6 6 none 1
M 0 1
A 3 1 cd2 cd2
L 6 5
A 3 1 0 cd2
Z
)"},
    {"flowChartMagneticDrum", R"(gd x2 */ w 2 3
rect wd6 t x2 b
path 6 6 norm 0
M 1 0
L 5 0
A 1 3 3cd4 cd2
L 1 6
A 1 3 cd4 cd2
Z
path 6 6 none 1
M 5 6
A 1 3 cd4 cd2
path 6 6 none 1
M 1 0
L 5 0
A 1 3 3cd4 cd2
L 1 6
A 1 3 cd4 cd2
Z
)"},
    {"flowChartMagneticTape", R"(gd idx cos wd2 2700000
gd idy sin hd2 2700000
gd il +- hc 0 idx
gd ir +- hc idx 0
gd it +- vc 0 idy
gd ib +- vc idy 0
gd ang1 at2 w h
rect il it ir ib
path 0 0 norm 1
M hc b
A wd2 hd2 cd4 cd4
A wd2 hd2 cd2 cd4
A wd2 hd2 3cd4 cd4
A wd2 hd2 0 ang1
L r ib
L r b
Z
)"},
    {"flowChartManualInput", R"(rect l hd5 r b
path 5 5 norm 1
M 0 1
L 5 0
L 5 5
L 0 5
Z
)"},
    {"flowChartManualOperation", R"(gd x3 */ w 4 5
gd x4 */ w 9 10
rect wd5 t x3 b
path 5 5 norm 1
M 0 0
L 5 0
L 4 5
L 1 5
Z
)"},
    {"flowChartMerge", R"(gd x2 */ w 3 4
rect wd4 t x2 vc
path 2 2 norm 1
M 0 0
L 2 0
L 1 2
Z
)"},
    {"flowChartMultidocument", R"(gd y2 */ h 3675 21600
gd y8 */ h 20782 21600
gd x3 */ w 9298 21600
gd x4 */ w 12286 21600
gd x5 */ w 18595 21600
rect l y2 x5 y8
path 21600 21600 norm 0
M 0 20782
C 9298 23542 9298 18022 18595 18022
L 18595 3675
L 0 3675
Z
M 1532 3675
L 1532 1815
L 20000 1815
L 20000 16252
C 19298 16252 18595 16352 18595 16352
L 18595 3675
Z
M 2972 1815
L 2972 0
L 21600 0
L 21600 14392
C 20800 14392 20000 14467 20000 14467
L 20000 1815
Z
path 21600 21600 none 1
M 0 3675
L 18595 3675
L 18595 18022
C 9298 18022 9298 23542 0 20782
Z
M 1532 3675
L 1532 1815
L 20000 1815
L 20000 16252
C 19298 16252 18595 16352 18595 16352
M 2972 1815
L 2972 0
L 21600 0
L 21600 14392
C 20800 14392 20000 14467 20000 14467
path 21600 21600 none 0
M 0 20782
C 9298 23542 9298 18022 18595 18022
L 18595 16352
C 18595 16352 19298 16252 20000 16252
L 20000 14467
C 20000 14467 20800 14392 21600 14392
L 21600 0
L 2972 0
L 2972 1815
L 1532 1815
L 1532 3675
L 0 3675
Z
)"},
    {"flowChartOfflineStorage", R"(gd x4 */ w 3 4
rect wd4 t x4 vc
path 2 2 norm 0
M 0 0
L 2 0
L 1 2
Z
path 5 5 none 1
M 2 4
L 3 4
path 2 2 none 1
M 0 0
L 2 0
L 1 2
Z
)"},
    {"flowChartOffpageConnector", R"(gd y1 */ h 4 5
rect l t r y1
path 10 10 norm 1
M 0 0
L 10 0
L 10 8
L 5 10
L 0 8
Z
)"},
    {"flowChartOnlineStorage", R"(gd x2 */ w 5 6
rect wd6 t x2 b
path 6 6 norm 1
M 1 0
L 6 0
A 1 3 3cd4 -10800000
L 1 6
A 1 3 cd4 cd2
Z
)"},
    {"flowChartOr", R"(gd idx cos wd2 2700000
gd idy sin hd2 2700000
gd il +- hc 0 idx
gd ir +- hc idx 0
gd it +- vc 0 idy
gd ib +- vc idy 0
rect il it ir ib
path 0 0 norm 0
M l vc
A wd2 hd2 cd2 cd4
A wd2 hd2 3cd4 cd4
A wd2 hd2 0 cd4
A wd2 hd2 cd4 cd4
Z
path 0 0 none 1
M hc t
L hc b
M l vc
L r vc
path 0 0 none 1
M l vc
A wd2 hd2 cd2 cd4
A wd2 hd2 3cd4 cd4
A wd2 hd2 0 cd4
A wd2 hd2 cd4 cd4
Z
)"},
    {"flowChartPredefinedProcess", R"(gd x2 */ w 7 8
rect wd8 t x2 b
path 1 1 norm 0
M 0 0
L 1 0
L 1 1
L 0 1
Z
path 8 8 none 1
M 1 0
L 1 8
M 7 0
L 7 8
path 1 1 none 1
M 0 0
L 1 0
L 1 1
L 0 1
Z
)"},
    {"flowChartPreparation", R"(gd x2 */ w 4 5
rect wd5 t x2 b
path 10 10 norm 1
M 0 5
L 2 0
L 8 0
L 10 5
L 8 10
L 2 10
Z
)"},
    {"flowChartProcess", R"(rect l t r b
path 1 1 norm 1
M 0 0
L 1 0
L 1 1
L 0 1
Z
)"},
    {"flowChartPunchedCard", R"(rect l hd5 r b
path 5 5 norm 1
M 0 1
L 1 0
L 5 0
L 5 5
L 0 5
Z
)"},
    {"flowChartPunchedTape", R"(gd y2 */ h 9 10
gd ib */ h 4 5
rect l hd5 r ib
path 20 20 norm 1
M 0 2
A 5 2 cd2 -10800000
A 5 2 cd2 cd2
L 20 18
A 5 2 0 -10800000
A 5 2 0 cd2
Z
)"},
    {"flowChartSort", R"(gd ir */ w 3 4
gd ib */ h 3 4
rect wd4 hd4 ir ib
path 2 2 norm 0
M 0 1
L 1 0
L 2 1
L 1 2
Z
path 2 2 none 1
M 0 1
L 2 1
path 2 2 none 1
M 0 1
L 1 0
L 2 1
L 1 2
Z
)"},
    {"flowChartSummingJunction", R"(gd idx cos wd2 2700000
gd idy sin hd2 2700000
gd il +- hc 0 idx
gd ir +- hc idx 0
gd it +- vc 0 idy
gd ib +- vc idy 0
rect il it ir ib
path 0 0 norm 0
M l vc
A wd2 hd2 cd2 cd4
A wd2 hd2 3cd4 cd4
A wd2 hd2 0 cd4
A wd2 hd2 cd4 cd4
Z
path 0 0 none 1
M il it
L ir ib
M ir it
L il ib
path 0 0 none 1
M l vc
A wd2 hd2 cd2 cd4
A wd2 hd2 3cd4 cd4
A wd2 hd2 0 cd4
A wd2 hd2 cd4 cd4
Z
)"},
    {"flowChartTerminator", R"(gd il */ w 1018 21600
gd ir */ w 20582 21600
gd it */ h 3163 21600
gd ib */ h 18437 21600
rect il it ir ib
path 21600 21600 norm 1
M 3475 0
L 18125 0
A 3475 10800 3cd4 cd2
L 3475 21600
A 3475 10800 cd4 cd2
Z
)"},
    {"foldedCorner", R"(av adj val 16667
gd a pin 0 adj 50000
gd dy2 */ ss a 100000
gd dy1 */ dy2 1 5
gd x1 +- r 0 dy2
gd x2 +- x1 dy1 0
gd y2 +- b 0 dy2
gd y1 +- y2 dy1 0
rect l t r y2
path 0 0 norm 0
M l t
L r t
L r y2
L x1 b
L l b
Z
path 0 0 darkenLess 0
M x1 b
L x2 y1
L r y2
Z
path 0 0 none 1
M x1 b
L x2 y1
L r y2
L x1 b
L l b
L l t
L r t
L r y2
)"},
    {"frame", R"(av adj1 val 12500
gd a1 pin 0 adj1 50000
gd x1 */ ss a1 100000
gd x4 +- r 0 x1
gd y4 +- b 0 x1
rect x1 x1 x4 y4
path 0 0 norm 1
M l t
L r t
L r b
L l b
Z
M x1 x1
L x1 y4
L x4 y4
L x4 x1
Z
)"},
    {"funnel", R"(gd d */ ss 1 20
gd rw2 +- wd2 0 d
gd rh2 +- hd4 0 d
gd t1 cos wd2 480000
gd t2 sin hd4 480000
gd da at2 t1 t2
gd 2da */ da 2 1
gd stAng1 +- cd2 0 da
gd swAng1 +- cd2 2da 0
gd swAng3 +- cd2 0 2da
gd rw3 */ wd2 1 4
gd rh3 */ hd4 1 4
gd ct1 cos hd4 stAng1
gd st1 sin wd2 stAng1
gd m1 mod ct1 st1 0
gd n1 */ wd2 hd4 m1
gd dx1 cos n1 stAng1
gd dy1 sin n1 stAng1
gd x1 +- hc dx1 0
gd y1 +- hd4 dy1 0
gd ct3 cos rh3 da
gd st3 sin rw3 da
gd m3 mod ct3 st3 0
gd n3 */ rw3 rh3 m3
gd dx3 cos n3 da
gd dy3 sin n3 da
gd x3 +- hc dx3 0
gd vc3 +- b 0 rh3
gd y2 +- vc3 dy3 0
gd x2 +- wd2 0 rw2
gd cd */ cd2 2 1
rect l t r b
path 0 0 norm 1
M x1 y1
A wd2 hd4 stAng1 swAng1
L x3 y2
A rw3 rh3 da swAng3
Z
M x2 hd4
A rw2 rh2 cd2 -21600000
Z
)"},
    {"gear6", R"(av adj1 val 15000
av adj2 val 3526
gd a1 pin 0 adj1 20000
gd a2 pin 0 adj2 5358
gd th */ ss a1 100000
gd lFD */ ss a2 100000
gd th2 */ th 1 2
gd l2 */ lFD 1 2
gd l3 +- th2 l2 0
gd rh +- hd2 0 th
gd rw +- wd2 0 th
gd dr +- rw 0 rh
gd maxr ?: dr rh rw
gd ha at2 maxr l3
gd aA1 +- 19800000 0 ha
gd aD1 +- 19800000 ha 0
gd ta11 cos rw aA1
gd ta12 sin rh aA1
gd bA1 at2 ta11 ta12
gd cta1 cos rh bA1
gd sta1 sin rw bA1
gd ma1 mod cta1 sta1 0
gd na1 */ rw rh ma1
gd dxa1 cos na1 bA1
gd dya1 sin na1 bA1
gd xA1 +- hc dxa1 0
gd yA1 +- vc dya1 0
gd td11 cos rw aD1
gd td12 sin rh aD1
gd bD1 at2 td11 td12
gd ctd1 cos rh bD1
gd std1 sin rw bD1
gd md1 mod ctd1 std1 0
gd nd1 */ rw rh md1
gd dxd1 cos nd1 bD1
gd dyd1 sin nd1 bD1
gd xD1 +- hc dxd1 0
gd yD1 +- vc dyd1 0
gd xAD1 +- xA1 0 xD1
gd yAD1 +- yA1 0 yD1
gd lAD1 mod xAD1 yAD1 0
gd a1 at2 yAD1 xAD1
gd dxF1 sin lFD a1
gd dyF1 cos lFD a1
gd xF1 +- xD1 dxF1 0
gd yF1 +- yD1 dyF1 0
gd xE1 +- xA1 0 dxF1
gd yE1 +- yA1 0 dyF1
gd yC1t sin th a1
gd xC1t cos th a1
gd yC1 +- yF1 yC1t 0
gd xC1 +- xF1 0 xC1t
gd yB1 +- yE1 yC1t 0
gd xB1 +- xE1 0 xC1t
gd aD6 +- 3cd4 ha 0
gd td61 cos rw aD6
gd td62 sin rh aD6
gd bD6 at2 td61 td62
gd ctd6 cos rh bD6
gd std6 sin rw bD6
gd md6 mod ctd6 std6 0
gd nd6 */ rw rh md6
gd dxd6 cos nd6 bD6
gd dyd6 sin nd6 bD6
gd xD6 +- hc dxd6 0
gd yD6 +- vc dyd6 0
gd xA6 +- hc 0 dxd6
gd xF6 +- xD6 0 lFD
gd xE6 +- xA6 lFD 0
gd yC6 +- yD6 0 th
gd swAng1 +- bA1 0 bD6
gd aA2 +- 1800000 0 ha
gd aD2 +- 1800000 ha 0
gd ta21 cos rw aA2
gd ta22 sin rh aA2
gd bA2 at2 ta21 ta22
gd yA2 +- h 0 yD1
gd td21 cos rw aD2
gd td22 sin rh aD2
gd bD2 at2 td21 td22
gd yD2 +- h 0 yA1
gd yC2 +- h 0 yB1
gd yB2 +- h 0 yC1
gd xB2 val xC1
gd swAng2 +- bA2 0 bD1
gd aD3 +- cd4 ha 0
gd td31 cos rw aD3
gd td32 sin rh aD3
gd bD3 at2 td31 td32
gd yD3 +- h 0 yD6
gd yB3 +- h 0 yC6
gd aD4 +- 9000000 ha 0
gd td41 cos rw aD4
gd td42 sin rh aD4
gd bD4 at2 td41 td42
gd xD4 +- w 0 xD1
gd xC4 +- w 0 xC1
gd xB4 +- w 0 xB1
gd aD5 +- 12600000 ha 0
gd td51 cos rw aD5
gd td52 sin rh aD5
gd bD5 at2 td51 td52
gd xD5 +- w 0 xA1
gd xC5 +- w 0 xB1
gd xB5 +- w 0 xC1
gd xCxn1 +/ xB1 xC1 2
gd yCxn1 +/ yB1 yC1 2
gd yCxn2 +- b 0 yCxn1
gd xCxn4 +/ r 0 xCxn1
rect xD5 yA1 xA1 yD2
path 0 0 norm 1
M xA1 yA1
L xB1 yB1
L xC1 yC1
L xD1 yD1
A rw rh bD1 swAng2
L xC1 yB2
L xB1 yC2
L xA1 yD2
A rw rh bD2 swAng1
L xF6 yB3
L xE6 yB3
L xA6 yD3
A rw rh bD3 swAng1
L xB4 yC2
L xC4 yB2
L xD4 yA2
A rw rh bD4 swAng2
L xB5 yC1
L xC5 yB1
L xD5 yA1
A rw rh bD5 swAng1
L xE6 yC6
L xF6 yC6
L xD6 yD6
A rw rh bD6 swAng1
Z
)"},
    {"gear9", R"(av adj1 val 10000
av adj2 val 1763
gd a1 pin 0 adj1 20000
gd a2 pin 0 adj2 2679
gd th */ ss a1 100000
gd lFD */ ss a2 100000
gd th2 */ th 1 2
gd l2 */ lFD 1 2
gd l3 +- th2 l2 0
gd rh +- hd2 0 th
gd rw +- wd2 0 th
gd dr +- rw 0 rh
gd maxr ?: dr rh rw
gd ha at2 maxr l3
gd aA1 +- 18600000 0 ha
gd aD1 +- 18600000 ha 0
gd ta11 cos rw aA1
gd ta12 sin rh aA1
gd bA1 at2 ta11 ta12
gd cta1 cos rh bA1
gd sta1 sin rw bA1
gd ma1 mod cta1 sta1 0
gd na1 */ rw rh ma1
gd dxa1 cos na1 bA1
gd dya1 sin na1 bA1
gd xA1 +- hc dxa1 0
gd yA1 +- vc dya1 0
gd td11 cos rw aD1
gd td12 sin rh aD1
gd bD1 at2 td11 td12
gd ctd1 cos rh bD1
gd std1 sin rw bD1
gd md1 mod ctd1 std1 0
gd nd1 */ rw rh md1
gd dxd1 cos nd1 bD1
gd dyd1 sin nd1 bD1
gd xD1 +- hc dxd1 0
gd yD1 +- vc dyd1 0
gd xAD1 +- xA1 0 xD1
gd yAD1 +- yA1 0 yD1
gd lAD1 mod xAD1 yAD1 0
gd a1 at2 yAD1 xAD1
gd dxF1 sin lFD a1
gd dyF1 cos lFD a1
gd xF1 +- xD1 dxF1 0
gd yF1 +- yD1 dyF1 0
gd xE1 +- xA1 0 dxF1
gd yE1 +- yA1 0 dyF1
gd yC1t sin th a1
gd xC1t cos th a1
gd yC1 +- yF1 yC1t 0
gd xC1 +- xF1 0 xC1t
gd yB1 +- yE1 yC1t 0
gd xB1 +- xE1 0 xC1t
gd aA2 +- 21000000 0 ha
gd aD2 +- 21000000 ha 0
gd ta21 cos rw aA2
gd ta22 sin rh aA2
gd bA2 at2 ta21 ta22
gd cta2 cos rh bA2
gd sta2 sin rw bA2
gd ma2 mod cta2 sta2 0
gd na2 */ rw rh ma2
gd dxa2 cos na2 bA2
gd dya2 sin na2 bA2
gd xA2 +- hc dxa2 0
gd yA2 +- vc dya2 0
gd td21 cos rw aD2
gd td22 sin rh aD2
gd bD2 at2 td21 td22
gd ctd2 cos rh bD2
gd std2 sin rw bD2
gd md2 mod ctd2 std2 0
gd nd2 */ rw rh md2
gd dxd2 cos nd2 bD2
gd dyd2 sin nd2 bD2
gd xD2 +- hc dxd2 0
gd yD2 +- vc dyd2 0
gd xAD2 +- xA2 0 xD2
gd yAD2 +- yA2 0 yD2
gd lAD2 mod xAD2 yAD2 0
gd a2 at2 yAD2 xAD2
gd dxF2 sin lFD a2
gd dyF2 cos lFD a2
gd xF2 +- xD2 dxF2 0
gd yF2 +- yD2 dyF2 0
gd xE2 +- xA2 0 dxF2
gd yE2 +- yA2 0 dyF2
gd yC2t sin th a2
gd xC2t cos th a2
gd yC2 +- yF2 yC2t 0
gd xC2 +- xF2 0 xC2t
gd yB2 +- yE2 yC2t 0
gd xB2 +- xE2 0 xC2t
gd swAng1 +- bA2 0 bD1
gd aA3 +- 1800000 0 ha
gd aD3 +- 1800000 ha 0
gd ta31 cos rw aA3
gd ta32 sin rh aA3
gd bA3 at2 ta31 ta32
gd cta3 cos rh bA3
gd sta3 sin rw bA3
gd ma3 mod cta3 sta3 0
gd na3 */ rw rh ma3
gd dxa3 cos na3 bA3
gd dya3 sin na3 bA3
gd xA3 +- hc dxa3 0
gd yA3 +- vc dya3 0
gd td31 cos rw aD3
gd td32 sin rh aD3
gd bD3 at2 td31 td32
gd ctd3 cos rh bD3
gd std3 sin rw bD3
gd md3 mod ctd3 std3 0
gd nd3 */ rw rh md3
gd dxd3 cos nd3 bD3
gd dyd3 sin nd3 bD3
gd xD3 +- hc dxd3 0
gd yD3 +- vc dyd3 0
gd xAD3 +- xA3 0 xD3
gd yAD3 +- yA3 0 yD3
gd lAD3 mod xAD3 yAD3 0
gd a3 at2 yAD3 xAD3
gd dxF3 sin lFD a3
gd dyF3 cos lFD a3
gd xF3 +- xD3 dxF3 0
gd yF3 +- yD3 dyF3 0
gd xE3 +- xA3 0 dxF3
gd yE3 +- yA3 0 dyF3
gd yC3t sin th a3
gd xC3t cos th a3
gd yC3 +- yF3 yC3t 0
gd xC3 +- xF3 0 xC3t
gd yB3 +- yE3 yC3t 0
gd xB3 +- xE3 0 xC3t
gd swAng2 +- bA3 0 bD2
gd aA4 +- 4200000 0 ha
gd aD4 +- 4200000 ha 0
gd ta41 cos rw aA4
gd ta42 sin rh aA4
gd bA4 at2 ta41 ta42
gd cta4 cos rh bA4
gd sta4 sin rw bA4
gd ma4 mod cta4 sta4 0
gd na4 */ rw rh ma4
gd dxa4 cos na4 bA4
gd dya4 sin na4 bA4
gd xA4 +- hc dxa4 0
gd yA4 +- vc dya4 0
gd td41 cos rw aD4
gd td42 sin rh aD4
gd bD4 at2 td41 td42
gd ctd4 cos rh bD4
gd std4 sin rw bD4
gd md4 mod ctd4 std4 0
gd nd4 */ rw rh md4
gd dxd4 cos nd4 bD4
gd dyd4 sin nd4 bD4
gd xD4 +- hc dxd4 0
gd yD4 +- vc dyd4 0
gd xAD4 +- xA4 0 xD4
gd yAD4 +- yA4 0 yD4
gd lAD4 mod xAD4 yAD4 0
gd a4 at2 yAD4 xAD4
gd dxF4 sin lFD a4
gd dyF4 cos lFD a4
gd xF4 +- xD4 dxF4 0
gd yF4 +- yD4 dyF4 0
gd xE4 +- xA4 0 dxF4
gd yE4 +- yA4 0 dyF4
gd yC4t sin th a4
gd xC4t cos th a4
gd yC4 +- yF4 yC4t 0
gd xC4 +- xF4 0 xC4t
gd yB4 +- yE4 yC4t 0
gd xB4 +- xE4 0 xC4t
gd swAng3 +- bA4 0 bD3
gd aA5 +- 6600000 0 ha
gd aD5 +- 6600000 ha 0
gd ta51 cos rw aA5
gd ta52 sin rh aA5
gd bA5 at2 ta51 ta52
gd td51 cos rw aD5
gd td52 sin rh aD5
gd bD5 at2 td51 td52
gd xD5 +- w 0 xA4
gd xC5 +- w 0 xB4
gd xB5 +- w 0 xC4
gd swAng4 +- bA5 0 bD4
gd aD6 +- 9000000 ha 0
gd td61 cos rw aD6
gd td62 sin rh aD6
gd bD6 at2 td61 td62
gd xD6 +- w 0 xA3
gd xC6 +- w 0 xB3
gd xB6 +- w 0 xC3
gd aD7 +- 11400000 ha 0
gd td71 cos rw aD7
gd td72 sin rh aD7
gd bD7 at2 td71 td72
gd xD7 +- w 0 xA2
gd xC7 +- w 0 xB2
gd xB7 +- w 0 xC2
gd aD8 +- 13800000 ha 0
gd td81 cos rw aD8
gd td82 sin rh aD8
gd bD8 at2 td81 td82
gd xA8 +- w 0 xD1
gd xD8 +- w 0 xA1
gd xC8 +- w 0 xB1
gd xB8 +- w 0 xC1
gd aA9 +- 3cd4 0 ha
gd aD9 +- 3cd4 ha 0
gd td91 cos rw aD9
gd td92 sin rh aD9
gd bD9 at2 td91 td92
gd ctd9 cos rh bD9
gd std9 sin rw bD9
gd md9 mod ctd9 std9 0
gd nd9 */ rw rh md9
gd dxd9 cos nd9 bD9
gd dyd9 sin nd9 bD9
gd xD9 +- hc dxd9 0
gd yD9 +- vc dyd9 0
gd ta91 cos rw aA9
gd ta92 sin rh aA9
gd bA9 at2 ta91 ta92
gd xA9 +- hc 0 dxd9
gd xF9 +- xD9 0 lFD
gd xE9 +- xA9 lFD 0
gd yC9 +- yD9 0 th
gd swAng5 +- bA9 0 bD8
gd xCxn1 +/ xB1 xC1 2
gd yCxn1 +/ yB1 yC1 2
gd xCxn2 +/ xB2 xC2 2
gd yCxn2 +/ yB2 yC2 2
gd xCxn3 +/ xB3 xC3 2
gd yCxn3 +/ yB3 yC3 2
gd xCxn4 +/ xB4 xC4 2
gd yCxn4 +/ yB4 yC4 2
gd xCxn5 +/ r 0 xCxn4
gd xCxn6 +/ r 0 xCxn3
gd xCxn7 +/ r 0 xCxn2
gd xCxn8 +/ r 0 xCxn1
rect xA8 yD1 xD1 yD3
path 0 0 norm 1
M xA1 yA1
L xB1 yB1
L xC1 yC1
L xD1 yD1
A rw rh bD1 swAng1
L xB2 yB2
L xC2 yC2
L xD2 yD2
A rw rh bD2 swAng2
L xB3 yB3
L xC3 yC3
L xD3 yD3
A rw rh bD3 swAng3
L xB4 yB4
L xC4 yC4
L xD4 yD4
A rw rh bD4 swAng4
L xB5 yC4
L xC5 yB4
L xD5 yA4
A rw rh bD5 swAng3
L xB6 yC3
L xC6 yB3
L xD6 yA3
A rw rh bD6 swAng2
L xB7 yC2
L xC7 yB2
L xD7 yA2
A rw rh bD7 swAng1
L xB8 yC1
L xC8 yB1
L xD8 yA1
A rw rh bD8 swAng5
L xE9 yC9
L xF9 yC9
L xD9 yD9
A rw rh bD9 swAng5
Z
)"},
    {"halfFrame", R"(av adj1 val 33333
av adj2 val 33333
gd maxAdj2 */ 100000 w ss
gd a2 pin 0 adj2 maxAdj2
gd x1 */ ss a2 100000
gd g1 */ h x1 w
gd g2 +- h 0 g1
gd maxAdj1 */ 100000 g2 ss
gd a1 pin 0 adj1 maxAdj1
gd y1 */ ss a1 100000
gd dx2 */ y1 w h
gd x2 +- r 0 dx2
gd dy2 */ x1 h w
gd y2 +- b 0 dy2
gd cx1 */ x1 1 2
gd cy1 +/ y2 b 2
gd cx2 +/ x2 r 2
gd cy2 */ y1 1 2
rect l t r b
path 0 0 norm 1
M l t
L r t
L x2 y1
L x1 y1
L x1 y2
L l b
Z
)"},
    {"heart", R"(gd dx1 */ w 49 48
gd dx2 */ w 10 48
gd x1 +- hc 0 dx1
gd x2 +- hc 0 dx2
gd x3 +- hc dx2 0
gd x4 +- hc dx1 0
gd y1 +- t 0 hd3
gd il */ w 1 6
gd ir */ w 5 6
gd ib */ h 2 3
rect il hd4 ir ib
path 0 0 norm 1
M hc hd4
C x3 y1 x4 hd4 hc b
C x1 hd4 x2 y1 hc hd4
Z
)"},
    {"heptagon", R"(av hf val 102572
av vf val 105210
gd swd2 */ wd2 hf 100000
gd shd2 */ hd2 vf 100000
gd svc */ vc vf 100000
gd dx1 */ swd2 97493 100000
gd dx2 */ swd2 78183 100000
gd dx3 */ swd2 43388 100000
gd dy1 */ shd2 62349 100000
gd dy2 */ shd2 22252 100000
gd dy3 */ shd2 90097 100000
gd x1 +- hc 0 dx1
gd x2 +- hc 0 dx2
gd x3 +- hc 0 dx3
gd x4 +- hc dx3 0
gd x5 +- hc dx2 0
gd x6 +- hc dx1 0
gd y1 +- svc 0 dy1
gd y2 +- svc dy2 0
gd y3 +- svc dy3 0
gd ib +- b 0 y1
rect x2 y1 x5 ib
path 0 0 norm 1
M x1 y2
L x2 y1
L hc t
L x5 y1
L x6 y2
L x4 y3
L x3 y3
Z
)"},
    {"hexagon", R"(av adj val 25000
av vf val 115470
gd maxAdj */ 50000 w ss
gd a pin 0 adj maxAdj
gd shd2 */ hd2 vf 100000
gd x1 */ ss a 100000
gd x2 +- r 0 x1
gd dy1 sin shd2 3600000
gd y1 +- vc 0 dy1
gd y2 +- vc dy1 0
gd q1 */ maxAdj -1 2
gd q2 +- a q1 0
gd q3 ?: q2 4 2
gd q4 ?: q2 3 2
gd q5 ?: q2 q1 0
gd q6 +/ a q5 q1
gd q7 */ q6 q4 -1
gd q8 +- q3 q7 0
gd il */ w q8 24
gd it */ h q8 24
gd ir +- r 0 il
gd ib +- b 0 it
rect il it ir ib
path 0 0 norm 1
M l vc
L x1 y1
L x2 y1
L r vc
L x2 y2
L x1 y2
Z
)"},
    {"homePlate", R"(av adj val 50000
gd maxAdj */ 100000 w ss
gd a pin 0 adj maxAdj
gd dx1 */ ss a 100000
gd x1 +- r 0 dx1
gd ir +/ x1 r 2
gd x2 */ x1 1 2
rect l t ir b
path 0 0 norm 1
M l t
L x1 t
L r vc
L x1 b
L l b
Z
)"},
    {"horizontalScroll", R"(av adj val 12500
gd a pin 0 adj 25000
gd ch */ ss a 100000
gd ch2 */ ch 1 2
gd ch4 */ ch 1 4
gd y3 +- ch ch2 0
gd y4 +- ch ch 0
gd y6 +- b 0 ch
gd y7 +- b 0 ch2
gd y5 +- y6 0 ch2
gd x3 +- r 0 ch
gd x4 +- r 0 ch2
rect ch ch x4 y6
path 0 0 norm 0
M r ch2
A ch2 ch2 0 cd4
L x4 ch2
A ch4 ch4 0 cd2
L x3 ch
L ch2 ch
A ch2 ch2 3cd4 -5400000
L l y7
A ch2 ch2 cd2 -10800000
L ch y6
L x4 y6
A ch2 ch2 cd4 -5400000
Z
M ch2 y4
A ch2 ch2 cd4 -5400000
A ch4 ch4 0 -10800000
Z
path 0 0 darkenLess 0
M ch2 y4
A ch2 ch2 cd4 -5400000
A ch4 ch4 0 -10800000
Z
M x4 ch
A ch2 ch2 cd4 -16200000
A ch4 ch4 cd2 -10800000
Z
path 0 0 none 1
M l y3
A ch2 ch2 cd2 cd4
L x3 ch
L x3 ch2
A ch2 ch2 cd2 cd2
L r y5
A ch2 ch2 0 cd4
L ch y6
L ch y7
A ch2 ch2 0 cd2
Z
M x3 ch
L x4 ch
A ch2 ch2 cd4 -5400000
M x4 ch
L x4 ch2
A ch4 ch4 0 cd2
M ch2 y4
L ch2 y3
A ch4 ch4 cd2 cd2
A ch2 ch2 0 cd2
M ch y3
L ch y6
)"},
    {"irregularSeal1", R"(gd x5 */ w 4627 21600
gd x12 */ w 8485 21600
gd x21 */ w 16702 21600
gd x24 */ w 14522 21600
gd y3 */ h 6320 21600
gd y6 */ h 8615 21600
gd y9 */ h 13937 21600
gd y18 */ h 13290 21600
rect x5 y3 x21 y9
path 21600 21600 norm 1
M 10800 5800
L 14522 0
L 14155 5325
L 18380 4457
L 16702 7315
L 21097 8137
L 17607 10475
L 21600 13290
L 16837 12942
L 18145 18095
L 14020 14457
L 13247 19737
L 10532 14935
L 8485 21600
L 7715 15627
L 4762 17617
L 5667 13937
L 135 14587
L 3722 11775
L 0 8615
L 4627 7617
L 370 2295
L 7312 6320
L 8352 2295
Z
)"},
    {"irregularSeal2", R"(gd x2 */ w 9722 21600
gd x5 */ w 5372 21600
gd x16 */ w 11612 21600
gd x19 */ w 14640 21600
gd y2 */ h 1887 21600
gd y3 */ h 6382 21600
gd y8 */ h 12877 21600
gd y14 */ h 19712 21600
gd y16 */ h 18842 21600
gd y17 */ h 15935 21600
gd y24 */ h 6645 21600
rect x5 y3 x19 y17
path 21600 21600 norm 1
M 11462 4342
L 14790 0
L 14525 5777
L 18007 3172
L 16380 6532
L 21600 6645
L 16985 9402
L 18270 11290
L 16380 12310
L 18877 15632
L 14640 14350
L 14942 17370
L 12180 15935
L 11612 18842
L 9872 17370
L 8700 19712
L 7527 18125
L 4917 21600
L 4805 18240
L 1285 17825
L 3330 15370
L 0 12877
L 3935 11592
L 1172 8270
L 5372 7817
L 4502 3625
L 8550 6382
L 9722 1887
Z
)"},
    {"leftArrow", R"(av adj1 val 50000
av adj2 val 50000
gd maxAdj2 */ 100000 w ss
gd a1 pin 0 adj1 100000
gd a2 pin 0 adj2 maxAdj2
gd dx2 */ ss a2 100000
gd x2 +- l dx2 0
gd dy1 */ h a1 200000
gd y1 +- vc 0 dy1
gd y2 +- vc dy1 0
gd dx1 */ y1 dx2 hd2
gd x1 +- x2 0 dx1
rect x1 y1 r y2
path 0 0 norm 1
M l vc
L x2 t
L x2 y1
L r y1
L r y2
L x2 y2
L x2 b
Z
)"},
    {"leftArrowCallout", R"(av adj1 val 25000
av adj2 val 25000
av adj3 val 25000
av adj4 val 64977
gd maxAdj2 */ 50000 h ss
gd a2 pin 0 adj2 maxAdj2
gd maxAdj1 */ a2 2 1
gd a1 pin 0 adj1 maxAdj1
gd maxAdj3 */ 100000 w ss
gd a3 pin 0 adj3 maxAdj3
gd q2 */ a3 ss w
gd maxAdj4 +- 100000 0 q2
gd a4 pin 0 adj4 maxAdj4
gd dy1 */ ss a2 100000
gd dy2 */ ss a1 200000
gd y1 +- vc 0 dy1
gd y2 +- vc 0 dy2
gd y3 +- vc dy2 0
gd y4 +- vc dy1 0
gd x1 */ ss a3 100000
gd dx2 */ w a4 100000
gd x2 +- r 0 dx2
gd x3 +/ x2 r 2
rect x2 t r b
path 0 0 norm 1
M l vc
L x1 y1
L x1 y2
L x2 y2
L x2 t
L r t
L r b
L x2 b
L x2 y3
L x1 y3
L x1 y4
Z
)"},
    {"leftBrace", R"(av adj1 val 8333
av adj2 val 50000
gd a2 pin 0 adj2 100000
gd q1 +- 100000 0 a2
gd q2 min q1 a2
gd q3 */ q2 1 2
gd maxAdj1 */ q3 h ss
gd a1 pin 0 adj1 maxAdj1
gd y1 */ ss a1 100000
gd y3 */ h a2 100000
gd y4 +- y3 y1 0
gd dx1 cos wd2 2700000
gd dy1 sin y1 2700000
gd il +- r 0 dx1
gd it +- y1 0 dy1
gd ib +- b dy1 y1
rect il it r ib
path 0 0 norm 0
M r b
A wd2 y1 cd4 cd4
L hc y4
A wd2 y1 0 -5400000
A wd2 y1 cd4 -5400000
L hc y1
A wd2 y1 cd2 cd4
Z
path 0 0 none 1
M r b
A wd2 y1 cd4 cd4
L hc y4
A wd2 y1 0 -5400000
A wd2 y1 cd4 -5400000
L hc y1
A wd2 y1 cd2 cd4
)"},
    {"leftBracket", R"(av adj val 8333
gd maxAdj */ 50000 h ss
gd a pin 0 adj maxAdj
gd y1 */ ss a 100000
gd y2 +- b 0 y1
gd dx1 cos w 2700000
gd dy1 sin y1 2700000
gd il +- r 0 dx1
gd it +- y1 0 dy1
gd ib +- b dy1 y1
rect il it r ib
path 0 0 norm 0
M r b
A w y1 cd4 cd4
L l y1
A w y1 cd2 cd4
Z
path 0 0 none 1
M r b
A w y1 cd4 cd4
L l y1
A w y1 cd2 cd4
)"},
    {"leftCircularArrow", R"(av adj1 val 12500
av adj2 val -1142319
av adj3 val 1142319
av adj4 val 10800000
av adj5 val 12500
gd a5 pin 0 adj5 25000
gd maxAdj1 */ a5 2 1
gd a1 pin 0 adj1 maxAdj1
gd enAng pin 1 adj3 21599999
gd stAng pin 0 adj4 21599999
gd th */ ss a1 100000
gd thh */ ss a5 100000
gd th2 */ th 1 2
gd rw1 +- wd2 th2 thh
gd rh1 +- hd2 th2 thh
gd rw2 +- rw1 0 th
gd rh2 +- rh1 0 th
gd rw3 +- rw2 th2 0
gd rh3 +- rh2 th2 0
gd wtH sin rw3 enAng
gd htH cos rh3 enAng
gd dxH cat2 rw3 htH wtH
gd dyH sat2 rh3 htH wtH
gd xH +- hc dxH 0
gd yH +- vc dyH 0
gd rI min rw2 rh2
gd u1 */ dxH dxH 1
gd u2 */ dyH dyH 1
gd u3 */ rI rI 1
gd u4 +- u1 0 u3
gd u5 +- u2 0 u3
gd u6 */ u4 u5 u1
gd u7 */ u6 1 u2
gd u8 +- 1 0 u7
gd u9 sqrt u8
gd u10 */ u4 1 dxH
gd u11 */ u10 1 dyH
gd u12 +/ 1 u9 u11
gd u13 at2 1 u12
gd u14 +- u13 21600000 0
gd u15 ?: u13 u13 u14
gd u16 +- u15 0 enAng
gd u17 +- u16 21600000 0
gd u18 ?: u16 u16 u17
gd u19 +- u18 0 cd2
gd u20 +- u18 0 21600000
gd u21 ?: u19 u20 u18
gd u22 abs u21
gd minAng */ u22 -1 1
gd u23 abs adj2
gd a2 */ u23 -1 1
gd aAng pin minAng a2 0
gd ptAng +- enAng aAng 0
gd wtA sin rw3 ptAng
gd htA cos rh3 ptAng
gd dxA cat2 rw3 htA wtA
gd dyA sat2 rh3 htA wtA
gd xA +- hc dxA 0
gd yA +- vc dyA 0
gd wtE sin rw1 stAng
gd htE cos rh1 stAng
gd dxE cat2 rw1 htE wtE
gd dyE sat2 rh1 htE wtE
gd xE +- hc dxE 0
gd yE +- vc dyE 0
gd wtD sin rw2 stAng
gd htD cos rh2 stAng
gd dxD cat2 rw2 htD wtD
gd dyD sat2 rh2 htD wtD
gd xD +- hc dxD 0
gd yD +- vc dyD 0
gd dxG cos thh ptAng
gd dyG sin thh ptAng
gd xG +- xH dxG 0
gd yG +- yH dyG 0
gd dxB cos thh ptAng
gd dyB sin thh ptAng
gd xB +- xH 0 dxB 0
gd yB +- yH 0 dyB 0
gd sx1 +- xB 0 hc
gd sy1 +- yB 0 vc
gd sx2 +- xG 0 hc
gd sy2 +- yG 0 vc
gd rO min rw1 rh1
gd x1O */ sx1 rO rw1
gd y1O */ sy1 rO rh1
gd x2O */ sx2 rO rw1
gd y2O */ sy2 rO rh1
gd dxO +- x2O 0 x1O
gd dyO +- y2O 0 y1O
gd dO mod dxO dyO 0
gd q1 */ x1O y2O 1
gd q2 */ x2O y1O 1
gd DO +- q1 0 q2
gd q3 */ rO rO 1
gd q4 */ dO dO 1
gd q5 */ q3 q4 1
gd q6 */ DO DO 1
gd q7 +- q5 0 q6
gd q8 max q7 0
gd sdelO sqrt q8
gd ndyO */ dyO -1 1
gd sdyO ?: ndyO -1 1
gd q9 */ sdyO dxO 1
gd q10 */ q9 sdelO 1
gd q11 */ DO dyO 1
gd dxF1 +/ q11 q10 q4
gd q12 +- q11 0 q10
gd dxF2 */ q12 1 q4
gd adyO abs dyO
gd q13 */ adyO sdelO 1
gd q14 */ DO dxO -1
gd dyF1 +/ q14 q13 q4
gd q15 +- q14 0 q13
gd dyF2 */ q15 1 q4
gd q16 +- x2O 0 dxF1
gd q17 +- x2O 0 dxF2
gd q18 +- y2O 0 dyF1
gd q19 +- y2O 0 dyF2
gd q20 mod q16 q18 0
gd q21 mod q17 q19 0
gd q22 +- q21 0 q20
gd dxF ?: q22 dxF1 dxF2
gd dyF ?: q22 dyF1 dyF2
gd sdxF */ dxF rw1 rO
gd sdyF */ dyF rh1 rO
gd xF +- hc sdxF 0
gd yF +- vc sdyF 0
gd x1I */ sx1 rI rw2
gd y1I */ sy1 rI rh2
gd x2I */ sx2 rI rw2
gd y2I */ sy2 rI rh2
gd dxI +- x2I 0 x1I
gd dyI +- y2I 0 y1I
gd dI mod dxI dyI 0
gd v1 */ x1I y2I 1
gd v2 */ x2I y1I 1
gd DI +- v1 0 v2
gd v3 */ rI rI 1
gd v4 */ dI dI 1
gd v5 */ v3 v4 1
gd v6 */ DI DI 1
gd v7 +- v5 0 v6
gd v8 max v7 0
gd sdelI sqrt v8
gd v9 */ sdyO dxI 1
gd v10 */ v9 sdelI 1
gd v11 */ DI dyI 1
gd dxC1 +/ v11 v10 v4
gd v12 +- v11 0 v10
gd dxC2 */ v12 1 v4
gd adyI abs dyI
gd v13 */ adyI sdelI 1
gd v14 */ DI dxI -1
gd dyC1 +/ v14 v13 v4
gd v15 +- v14 0 v13
gd dyC2 */ v15 1 v4
gd v16 +- x1I 0 dxC1
gd v17 +- x1I 0 dxC2
gd v18 +- y1I 0 dyC1
gd v19 +- y1I 0 dyC2
gd v20 mod v16 v18 0
gd v21 mod v17 v19 0
gd v22 +- v21 0 v20
gd dxC ?: v22 dxC1 dxC2
gd dyC ?: v22 dyC1 dyC2
gd sdxC */ dxC rw2 rI
gd sdyC */ dyC rh2 rI
gd xC +- hc sdxC 0
gd yC +- vc sdyC 0
gd ist0 at2 sdxC sdyC
gd ist1 +- ist0 21600000 0
gd istAng0 ?: ist0 ist0 ist1
gd isw1 +- stAng 0 istAng0
gd isw2 +- isw1 21600000 0
gd iswAng0 ?: isw1 isw1 isw2
gd istAng +- istAng0 iswAng0 0
gd iswAng +- 0 0 iswAng0
gd p1 +- xF 0 xC
gd p2 +- yF 0 yC
gd p3 mod p1 p2 0
gd p4 */ p3 1 2
gd p5 +- p4 0 thh
gd xGp ?: p5 xF xG
gd yGp ?: p5 yF yG
gd xBp ?: p5 xC xB
gd yBp ?: p5 yC yB
gd en0 at2 sdxF sdyF
gd en1 +- en0 21600000 0
gd en2 ?: en0 en0 en1
gd sw0 +- en2 0 stAng
gd sw1 +- sw0 0 21600000
gd swAng ?: sw0 sw1 sw0
gd stAng0 +- stAng swAng 0
gd swAng0 +- 0 0 swAng
gd wtI sin rw3 stAng
gd htI cos rh3 stAng
gd dxI cat2 rw3 htI wtI
gd dyI sat2 rh3 htI wtI
gd xI +- hc dxI 0
gd yI +- vc dyI 0
gd aI +- stAng cd4 0
gd aA +- ptAng 0 cd4
gd aB +- ptAng cd2 0
gd idx cos rw1 2700000
gd idy sin rh1 2700000
gd il +- hc 0 idx
gd ir +- hc idx 0
gd it +- vc 0 idy
gd ib +- vc idy 0
rect il it ir ib
path 0 0 norm 1
M xE yE
L xD yD
A rw2 rh2 istAng iswAng
L xBp yBp
L xA yA
L xGp yGp
L xF yF
A rw1 rh1 stAng0 swAng0
Z
)"},
    {"leftRightArrow", R"(av adj1 val 50000
av adj2 val 50000
gd maxAdj2 */ 50000 w ss
gd a1 pin 0 adj1 100000
gd a2 pin 0 adj2 maxAdj2
gd x2 */ ss a2 100000
gd x3 +- r 0 x2
gd dy */ h a1 200000
gd y1 +- vc 0 dy
gd y2 +- vc dy 0
gd dx1 */ y1 x2 hd2
gd x1 +- x2 0 dx1
gd x4 +- x3 dx1 0
rect x1 y1 x4 y2
path 0 0 norm 1
M l vc
L x2 t
L x2 y1
L x3 y1
L x3 t
L r vc
L x3 b
L x3 y2
L x2 y2
L x2 b
Z
)"},
    {"leftRightArrowCallout", R"(av adj1 val 25000
av adj2 val 25000
av adj3 val 25000
av adj4 val 48123
gd maxAdj2 */ 50000 h ss
gd a2 pin 0 adj2 maxAdj2
gd maxAdj1 */ a2 2 1
gd a1 pin 0 adj1 maxAdj1
gd maxAdj3 */ 50000 w ss
gd a3 pin 0 adj3 maxAdj3
gd q2 */ a3 ss wd2
gd maxAdj4 +- 100000 0 q2
gd a4 pin 0 adj4 maxAdj4
gd dy1 */ ss a2 100000
gd dy2 */ ss a1 200000
gd y1 +- vc 0 dy1
gd y2 +- vc 0 dy2
gd y3 +- vc dy2 0
gd y4 +- vc dy1 0
gd x1 */ ss a3 100000
gd x4 +- r 0 x1
gd dx2 */ w a4 200000
gd x2 +- hc 0 dx2
gd x3 +- hc dx2 0
rect x2 t x3 b
path 0 0 norm 1
M l vc
L x1 y1
L x1 y2
L x2 y2
L x2 t
L x3 t
L x3 y2
L x4 y2
L x4 y1
L r vc
L x4 y4
L x4 y3
L x3 y3
L x3 b
L x2 b
L x2 y3
L x1 y3
L x1 y4
Z
)"},
    {"leftRightCircularArrow", R"(av adj1 val 12500
av adj2 val 1142319
av adj3 val 20457681
av adj4 val 11942319
av adj5 val 12500
gd a5 pin 0 adj5 25000
gd maxAdj1 */ a5 2 1
gd a1 pin 0 adj1 maxAdj1
gd enAng pin 1 adj3 21599999
gd stAng pin 0 adj4 21599999
gd th */ ss a1 100000
gd thh */ ss a5 100000
gd th2 */ th 1 2
gd rw1 +- wd2 th2 thh
gd rh1 +- hd2 th2 thh
gd rw2 +- rw1 0 th
gd rh2 +- rh1 0 th
gd rw3 +- rw2 th2 0
gd rh3 +- rh2 th2 0
gd wtH sin rw3 enAng
gd htH cos rh3 enAng
gd dxH cat2 rw3 htH wtH
gd dyH sat2 rh3 htH wtH
gd xH +- hc dxH 0
gd yH +- vc dyH 0
gd rI min rw2 rh2
gd u1 */ dxH dxH 1
gd u2 */ dyH dyH 1
gd u3 */ rI rI 1
gd u4 +- u1 0 u3
gd u5 +- u2 0 u3
gd u6 */ u4 u5 u1
gd u7 */ u6 1 u2
gd u8 +- 1 0 u7
gd u9 sqrt u8
gd u10 */ u4 1 dxH
gd u11 */ u10 1 dyH
gd u12 +/ 1 u9 u11
gd u13 at2 1 u12
gd u14 +- u13 21600000 0
gd u15 ?: u13 u13 u14
gd u16 +- u15 0 enAng
gd u17 +- u16 21600000 0
gd u18 ?: u16 u16 u17
gd u19 +- u18 0 cd2
gd u20 +- u18 0 21600000
gd u21 ?: u19 u20 u18
gd maxAng abs u21
gd aAng pin 0 adj2 maxAng
gd ptAng +- enAng aAng 0
gd wtA sin rw3 ptAng
gd htA cos rh3 ptAng
gd dxA cat2 rw3 htA wtA
gd dyA sat2 rh3 htA wtA
gd xA +- hc dxA 0
gd yA +- vc dyA 0
gd dxG cos thh ptAng
gd dyG sin thh ptAng
gd xG +- xH dxG 0
gd yG +- yH dyG 0
gd dxB cos thh ptAng
gd dyB sin thh ptAng
gd xB +- xH 0 dxB 0
gd yB +- yH 0 dyB 0
gd sx1 +- xB 0 hc
gd sy1 +- yB 0 vc
gd sx2 +- xG 0 hc
gd sy2 +- yG 0 vc
gd rO min rw1 rh1
gd x1O */ sx1 rO rw1
gd y1O */ sy1 rO rh1
gd x2O */ sx2 rO rw1
gd y2O */ sy2 rO rh1
gd dxO +- x2O 0 x1O
gd dyO +- y2O 0 y1O
gd dO mod dxO dyO 0
gd q1 */ x1O y2O 1
gd q2 */ x2O y1O 1
gd DO +- q1 0 q2
gd q3 */ rO rO 1
gd q4 */ dO dO 1
gd q5 */ q3 q4 1
gd q6 */ DO DO 1
gd q7 +- q5 0 q6
gd q8 max q7 0
gd sdelO sqrt q8
gd ndyO */ dyO -1 1
gd sdyO ?: ndyO -1 1
gd q9 */ sdyO dxO 1
gd q10 */ q9 sdelO 1
gd q11 */ DO dyO 1
gd dxF1 +/ q11 q10 q4
gd q12 +- q11 0 q10
gd dxF2 */ q12 1 q4
gd adyO abs dyO
gd q13 */ adyO sdelO 1
gd q14 */ DO dxO -1
gd dyF1 +/ q14 q13 q4
gd q15 +- q14 0 q13
gd dyF2 */ q15 1 q4
gd q16 +- x2O 0 dxF1
gd q17 +- x2O 0 dxF2
gd q18 +- y2O 0 dyF1
gd q19 +- y2O 0 dyF2
gd q20 mod q16 q18 0
gd q21 mod q17 q19 0
gd q22 +- q21 0 q20
gd dxF ?: q22 dxF1 dxF2
gd dyF ?: q22 dyF1 dyF2
gd sdxF */ dxF rw1 rO
gd sdyF */ dyF rh1 rO
gd xF +- hc sdxF 0
gd yF +- vc sdyF 0
gd x1I */ sx1 rI rw2
gd y1I */ sy1 rI rh2
gd x2I */ sx2 rI rw2
gd y2I */ sy2 rI rh2
gd dxI +- x2I 0 x1I
gd dyI +- y2I 0 y1I
gd dI mod dxI dyI 0
gd v1 */ x1I y2I 1
gd v2 */ x2I y1I 1
gd DI +- v1 0 v2
gd v3 */ rI rI 1
gd v4 */ dI dI 1
gd v5 */ v3 v4 1
gd v6 */ DI DI 1
gd v7 +- v5 0 v6
gd v8 max v7 0
gd sdelI sqrt v8
gd v9 */ sdyO dxI 1
gd v10 */ v9 sdelI 1
gd v11 */ DI dyI 1
gd dxC1 +/ v11 v10 v4
gd v12 +- v11 0 v10
gd dxC2 */ v12 1 v4
gd adyI abs dyI
gd v13 */ adyI sdelI 1
gd v14 */ DI dxI -1
gd dyC1 +/ v14 v13 v4
gd v15 +- v14 0 v13
gd dyC2 */ v15 1 v4
gd v16 +- x1I 0 dxC1
gd v17 +- x1I 0 dxC2
gd v18 +- y1I 0 dyC1
gd v19 +- y1I 0 dyC2
gd v20 mod v16 v18 0
gd v21 mod v17 v19 0
gd v22 +- v21 0 v20
gd dxC ?: v22 dxC1 dxC2
gd dyC ?: v22 dyC1 dyC2
gd sdxC */ dxC rw2 rI
gd sdyC */ dyC rh2 rI
gd xC +- hc sdxC 0
gd yC +- vc sdyC 0
gd wtI sin rw3 stAng
gd htI cos rh3 stAng
gd dxI cat2 rw3 htI wtI
gd dyI sat2 rh3 htI wtI
gd xI +- hc dxI 0
gd yI +- vc dyI 0
gd lptAng +- stAng 0 aAng
gd wtL sin rw3 lptAng
gd htL cos rh3 lptAng
gd dxL cat2 rw3 htL wtL
gd dyL sat2 rh3 htL wtL
gd xL +- hc dxL 0
gd yL +- vc dyL 0
gd dxK cos thh lptAng
gd dyK sin thh lptAng
gd xK +- xI dxK 0
gd yK +- yI dyK 0
gd dxJ cos thh lptAng
gd dyJ sin thh lptAng
gd xJ +- xI 0 dxJ 0
gd yJ +- yI 0 dyJ 0
gd p1 +- xF 0 xC
gd p2 +- yF 0 yC
gd p3 mod p1 p2 0
gd p4 */ p3 1 2
gd p5 +- p4 0 thh
gd xGp ?: p5 xF xG
gd yGp ?: p5 yF yG
gd xBp ?: p5 xC xB
gd yBp ?: p5 yC yB
gd en0 at2 sdxF sdyF
gd en1 +- en0 21600000 0
gd en2 ?: en0 en0 en1
gd od0 +- en2 0 enAng
gd od1 +- od0 21600000 0
gd od2 ?: od0 od0 od1
gd st0 +- stAng 0 od2
gd st1 +- st0 21600000 0
gd st2 ?: st0 st0 st1
gd sw0 +- en2 0 st2
gd sw1 +- sw0 21600000 0
gd swAng ?: sw0 sw0 sw1
gd ist0 at2 sdxC sdyC
gd ist1 +- ist0 21600000 0
gd istAng ?: ist0 ist0 ist1
gd id0 +- istAng 0 enAng
gd id1 +- id0 0 21600000
gd id2 ?: id0 id1 id0
gd ien0 +- stAng 0 id2
gd ien1 +- ien0 0 21600000
gd ien2 ?: ien1 ien1 ien0
gd isw1 +- ien2 0 istAng
gd isw2 +- isw1 0 21600000
gd iswAng ?: isw1 isw2 isw1
gd wtE sin rw1 st2
gd htE cos rh1 st2
gd dxE cat2 rw1 htE wtE
gd dyE sat2 rh1 htE wtE
gd xE +- hc dxE 0
gd yE +- vc dyE 0
gd wtD sin rw2 ien2
gd htD cos rh2 ien2
gd dxD cat2 rw2 htD wtD
gd dyD sat2 rh2 htD wtD
gd xD +- hc dxD 0
gd yD +- vc dyD 0
gd xKp ?: p5 xE xK
gd yKp ?: p5 yE yK
gd xJp ?: p5 xD xJ
gd yJp ?: p5 yD yJ
gd aL +- lptAng 0 cd4
gd aA +- ptAng cd4 0
gd aB +- ptAng cd2 0
gd aJ +- lptAng cd2 0
gd idx cos rw1 2700000
gd idy sin rh1 2700000
gd il +- hc 0 idx
gd ir +- hc idx 0
gd it +- vc 0 idy
gd ib +- vc idy 0
rect il it ir ib
path 0 0 norm 1
M xL yL
L xKp yKp
L xE yE
A rw1 rh1 st2 swAng
L xGp yGp
L xA yA
L xBp yBp
L xC yC
A rw2 rh2 istAng iswAng
L xJp yJp
Z
)"},
    {"leftRightRibbon", R"(av adj1 val 50000
av adj2 val 50000
av adj3 val 16667
gd a3 pin 0 adj3 33333
gd maxAdj1 +- 100000 0 a3
gd a1 pin 0 adj1 maxAdj1
gd w1 +- wd2 0 wd32
gd maxAdj2 */ 100000 w1 ss
gd a2 pin 0 adj2 maxAdj2
gd x1 */ ss a2 100000
gd x4 +- r 0 x1
gd dy1 */ h a1 200000
gd dy2 */ h a3 -200000
gd ly1 +- vc dy2 dy1
gd ry4 +- vc dy1 dy2
gd ly2 +- ly1 dy1 0
gd ry3 +- b 0 ly2
gd ly4 */ ly2 2 1
gd ry1 +- b 0 ly4
gd ly3 +- ly4 0 ly1
gd ry2 +- b 0 ly3
gd hR */ a3 ss 400000
gd x2 +- hc 0 wd32
gd x3 +- hc wd32 0
gd y1 +- ly1 hR 0
gd y2 +- ry2 0 hR
rect x1 ly1 x4 ry4
path 0 0 norm 0
M l ly2
L x1 t
L x1 ly1
L hc ly1
A wd32 hR 3cd4 cd2
A wd32 hR 3cd4 -10800000
L x4 ry2
L x4 ry1
L r ry3
L x4 b
L x4 ry4
L hc ry4
A wd32 hR cd4 cd4
L x2 ly3
L x1 ly3
L x1 ly4
Z
path 0 0 darkenLess 0
M x3 y1
A wd32 hR 0 cd4
A wd32 hR 3cd4 -10800000
L x3 ry2
Z
path 0 0 none 1
M l ly2
L x1 t
L x1 ly1
L hc ly1
A wd32 hR 3cd4 cd2
A wd32 hR 3cd4 -10800000
L x4 ry2
L x4 ry1
L r ry3
L x4 b
L x4 ry4
L hc ry4
A wd32 hR cd4 cd4
L x2 ly3
L x1 ly3
L x1 ly4
Z
M x3 y1
L x3 ry2
M x2 y2
L x2 ly3
)"},
    {"leftRightUpArrow", R"(av adj1 val 25000
av adj2 val 25000
av adj3 val 25000
gd a2 pin 0 adj2 50000
gd maxAdj1 */ a2 2 1
gd a1 pin 0 adj1 maxAdj1
gd q1 +- 100000 0 maxAdj1
gd maxAdj3 */ q1 1 2
gd a3 pin 0 adj3 maxAdj3
gd x1 */ ss a3 100000
gd dx2 */ ss a2 100000
gd x2 +- hc 0 dx2
gd x5 +- hc dx2 0
gd dx3 */ ss a1 200000
gd x3 +- hc 0 dx3
gd x4 +- hc dx3 0
gd x6 +- r 0 x1
gd dy2 */ ss a2 50000
gd y2 +- b 0 dy2
gd y4 +- b 0 dx2
gd y3 +- y4 0 dx3
gd y5 +- y4 dx3 0
gd il */ dx3 x1 dx2
gd ir +- r 0 il
rect il y3 ir y5
path 0 0 norm 1
M l y4
L x1 y2
L x1 y3
L x3 y3
L x3 x1
L x2 x1
L hc t
L x5 x1
L x4 x1
L x4 y3
L x6 y3
L x6 y2
L r y4
L x6 b
L x6 y5
L x1 y5
L x1 b
Z
)"},
    {"leftUpArrow", R"(av adj1 val 25000
av adj2 val 25000
av adj3 val 25000
gd a2 pin 0 adj2 50000
gd maxAdj1 */ a2 2 1
gd a1 pin 0 adj1 maxAdj1
gd maxAdj3 +- 100000 0 maxAdj1
gd a3 pin 0 adj3 maxAdj3
gd x1 */ ss a3 100000
gd dx2 */ ss a2 50000
gd x2 +- r 0 dx2
gd y2 +- b 0 dx2
gd dx4 */ ss a2 100000
gd x4 +- r 0 dx4
gd y4 +- b 0 dx4
gd dx3 */ ss a1 200000
gd x3 +- x4 0 dx3
gd x5 +- x4 dx3 0
gd y3 +- y4 0 dx3
gd y5 +- y4 dx3 0
gd il */ dx3 x1 dx4
gd cx1 +/ x1 x5 2
gd cy1 +/ x1 y5 2
rect il y3 x4 y5
path 0 0 norm 1
M l y4
L x1 y2
L x1 y3
L x3 y3
L x3 x1
L x2 x1
L x4 t
L r x1
L x5 x1
L x5 y5
L x1 y5
L x1 b
Z
)"},
    {"lightningBolt", R"(gd x1 */ w 5022 21600
gd x3 */ w 8472 21600
gd x4 */ w 8757 21600
gd x5 */ w 10012 21600
gd x8 */ w 12860 21600
gd x9 */ w 13917 21600
gd x11 */ w 16577 21600
gd y1 */ h 3890 21600
gd y2 */ h 6080 21600
gd y4 */ h 7437 21600
gd y6 */ h 9705 21600
gd y7 */ h 12007 21600
gd y10 */ h 14277 21600
gd y11 */ h 14915 21600
rect x4 y4 x9 y10
path 21600 21600 norm 1
M 8472 0
L 12860 6080
L 11050 6797
L 16577 12007
L 14767 12877
L 21600 21600
L 10012 14915
L 12222 13987
L 5022 9705
L 7602 8382
L 0 3890
Z
)"},
    {"line", R"(path 0 0 norm 1
M l t
L r b
)"},
    {"lineInv", R"(path 0 0 norm 1
M l b
L r t
)"},
    {"mathDivide", R"(av adj1 val 23520
av adj2 val 5880
av adj3 val 11760
gd a1 pin 1000 adj1 36745
gd ma1 +- 0 0 a1
gd ma3h +/ 73490 ma1 4
gd ma3w */ 36745 w h
gd maxAdj3 min ma3h ma3w
gd a3 pin 1000 adj3 maxAdj3
gd m4a3 */ -4 a3 1
gd maxAdj2 +- 73490 m4a3 a1
gd a2 pin 0 adj2 maxAdj2
gd dy1 */ h a1 200000
gd yg */ h a2 100000
gd rad */ h a3 100000
gd dx1 */ w 73490 200000
gd y3 +- vc 0 dy1
gd y4 +- vc dy1 0
gd a +- yg rad 0
gd y2 +- y3 0 a
gd y1 +- y2 0 rad
gd y5 +- b 0 y1
gd x1 +- hc 0 dx1
gd x3 +- hc dx1 0
gd x2 +- hc 0 rad
rect x1 y3 x3 y4
path 0 0 norm 1
M hc y1
A rad rad 3cd4 21600000
Z
M hc y5
A rad rad cd4 21600000
Z
M x1 y3
L x3 y3
L x3 y4
L x1 y4
Z
)"},
    {"mathEqual", R"(av adj1 val 23520
av adj2 val 11760
gd a1 pin 0 adj1 36745
gd 2a1 */ a1 2 1
gd mAdj2 +- 100000 0 2a1
gd a2 pin 0 adj2 mAdj2
gd dy1 */ h a1 100000
gd dy2 */ h a2 200000
gd dx1 */ w 73490 200000
gd y2 +- vc 0 dy2
gd y3 +- vc dy2 0
gd y1 +- y2 0 dy1
gd y4 +- y3 dy1 0
gd x1 +- hc 0 dx1
gd x2 +- hc dx1 0
gd yC1 +/ y1 y2 2
gd yC2 +/ y3 y4 2
rect x1 y1 x2 y4
path 0 0 norm 1
M x1 y1
L x2 y1
L x2 y2
L x1 y2
Z
M x1 y3
L x2 y3
L x2 y4
L x1 y4
Z
)"},
    {"mathMinus", R"(av adj1 val 23520
gd a1 pin 0 adj1 100000
gd dy1 */ h a1 200000
gd dx1 */ w 73490 200000
gd y1 +- vc 0 dy1
gd y2 +- vc dy1 0
gd x1 +- hc 0 dx1
gd x2 +- hc dx1 0
rect x1 y1 x2 y2
path 0 0 norm 1
M x1 y1
L x2 y1
L x2 y2
L x1 y2
Z
)"},
    {"mathMultiply", R"(av adj1 val 23520
gd a1 pin 0 adj1 51965
gd th */ ss a1 100000
gd a at2 w h
gd sa sin 1 a
gd ca cos 1 a
gd ta tan 1 a
gd dl mod w h 0
gd rw */ dl 51965 100000
gd lM +- dl 0 rw
gd xM */ ca lM 2
gd yM */ sa lM 2
gd dxAM */ sa th 2
gd dyAM */ ca th 2
gd xA +- xM 0 dxAM
gd yA +- yM dyAM 0
gd xB +- xM dxAM 0
gd yB +- yM 0 dyAM
gd xBC +- hc 0 xB
gd yBC */ xBC ta 1
gd yC +- yBC yB 0
gd xD +- r 0 xB
gd xE +- r 0 xA
gd yFE +- vc 0 yA
gd xFE */ yFE 1 ta
gd xF +- xE 0 xFE
gd xL +- xA xFE 0
gd yG +- b 0 yA
gd yH +- b 0 yB
gd yI +- b 0 yC
gd xC2 +- r 0 xM
gd yC3 +- b 0 yM
rect xA yB xE yH
path 0 0 norm 1
M xA yA
L xB yB
L hc yC
L xD yB
L xE yA
L xF vc
L xE yG
L xD yH
L hc yI
L xB yH
L xA yG
L xL vc
Z
)"},
    {"mathNotEqual", R"(av adj1 val 23520
av adj2 val 6600000
av adj3 val 11760
gd a1 pin 0 adj1 50000
gd crAng pin 4200000 adj2 6600000
gd 2a1 */ a1 2 1
gd maxAdj3 +- 100000 0 2a1
gd a3 pin 0 adj3 maxAdj3
gd dy1 */ h a1 100000
gd dy2 */ h a3 200000
gd dx1 */ w 73490 200000
gd x1 +- hc 0 dx1
gd x8 +- hc dx1 0
gd y2 +- vc 0 dy2
gd y3 +- vc dy2 0
gd y1 +- y2 0 dy1
gd y4 +- y3 dy1 0
gd cadj2 +- crAng 0 cd4
gd xadj2 tan hd2 cadj2
gd len mod xadj2 hd2 0
gd bhw */ len dy1 hd2
gd bhw2 */ bhw 1 2
gd x7 +- hc xadj2 bhw2
gd dx67 */ xadj2 y1 hd2
gd x6 +- x7 0 dx67
gd dx57 */ xadj2 y2 hd2
gd x5 +- x7 0 dx57
gd dx47 */ xadj2 y3 hd2
gd x4 +- x7 0 dx47
gd dx37 */ xadj2 y4 hd2
gd x3 +- x7 0 dx37
gd dx27 */ xadj2 2 1
gd x2 +- x7 0 dx27
gd rx7 +- x7 bhw 0
gd rx6 +- x6 bhw 0
gd rx5 +- x5 bhw 0
gd rx4 +- x4 bhw 0
gd rx3 +- x3 bhw 0
gd rx2 +- x2 bhw 0
gd dx7 */ dy1 hd2 len
gd rxt +- x7 dx7 0
gd lxt +- rx7 0 dx7
gd rx ?: cadj2 rxt rx7
gd lx ?: cadj2 x7 lxt
gd dy3 */ dy1 xadj2 len
gd dy4 +- 0 0 dy3
gd ry ?: cadj2 dy3 t
gd ly ?: cadj2 t dy4
gd dlx +- w 0 rx
gd drx +- w 0 lx
gd dly +- h 0 ry
gd dry +- h 0 ly
gd xC1 +/ rx lx 2
gd xC2 +/ drx dlx 2
gd yC1 +/ ry ly 2
gd yC2 +/ y1 y2 2
gd yC3 +/ y3 y4 2
gd yC4 +/ dry dly 2
rect x1 y1 x8 y4
path 0 0 norm 1
M x1 y1
L x6 y1
L lx ly
L rx ry
L rx6 y1
L x8 y1
L x8 y2
L rx5 y2
L rx4 y3
L x8 y3
L x8 y4
L rx3 y4
L drx dry
L dlx dly
L x3 y4
L x1 y4
L x1 y3
L x4 y3
L x5 y2
L x1 y2
Z
)"},
    {"mathPlus", R"(av adj1 val 23520
gd a1 pin 0 adj1 73490
gd dx1 */ w 73490 200000
gd dy1 */ h 73490 200000
gd dx2 */ ss a1 200000
gd x1 +- hc 0 dx1
gd x2 +- hc 0 dx2
gd x3 +- hc dx2 0
gd x4 +- hc dx1 0
gd y1 +- vc 0 dy1
gd y2 +- vc 0 dx2
gd y3 +- vc dx2 0
gd y4 +- vc dy1 0
rect x1 y2 x4 y3
path 0 0 norm 1
M x1 y2
L x2 y2
L x2 y1
L x3 y1
L x3 y2
L x4 y2
L x4 y3
L x3 y3
L x3 y4
L x2 y4
L x2 y3
L x1 y3
Z
)"},
    {"moon", R"(av adj val 50000
gd a pin 0 adj 87500
gd g0 */ ss a 100000
gd g0w */ g0 w ss
gd g1 +- ss 0 g0
gd g2 */ g0 g0 g1
gd g3 */ ss ss g1
gd g4 */ g3 2 1
gd g5 +- g4 0 g2
gd g6 +- g5 0 g0
gd g6w */ g6 w ss
gd g7 */ g5 1 2
gd g8 +- g7 0 g0
gd dy1 */ g8 hd2 ss
gd g10h +- vc 0 dy1
gd g11h +- vc dy1 0
gd g12 */ g0 9598 32768
gd g12w */ g12 w ss
gd g13 +- ss 0 g12
gd q1 */ ss ss 1
gd q2 */ g13 g13 1
gd q3 +- q1 0 q2
gd q4 sqrt q3
gd dy4 */ q4 hd2 ss
gd g15h +- vc 0 dy4
gd g16h +- vc dy4 0
gd g17w +- g6w 0 g0w
gd g18w */ g17w 1 2
gd dx2p +- g0w g18w w
gd dx2 */ dx2p -1 1
gd dy2 */ hd2 -1 1
gd stAng1 at2 dx2 dy2
gd enAngp1 at2 dx2 hd2
gd enAng1 +- enAngp1 0 21600000
gd swAng1 +- enAng1 0 stAng1
rect g12w g15h g0w g16h
path 0 0 norm 1
M r b
A w hd2 cd4 cd2
A g18w dy1 stAng1 swAng1
Z
)"},
    {"noSmoking", R"(av adj val 18750
gd a pin 0 adj 50000
gd dr */ ss a 100000
gd iwd2 +- wd2 0 dr
gd ihd2 +- hd2 0 dr
gd ang at2 w h
gd ct cos ihd2 ang
gd st sin iwd2 ang
gd m mod ct st 0
gd n */ iwd2 ihd2 m
gd drd2 */ dr 1 2
gd dang at2 n drd2
gd dang2 */ dang 2 1
gd swAng +- -10800000 dang2 0
gd t3 at2 w h
gd stAng1 +- t3 0 dang
gd stAng2 +- stAng1 0 cd2
gd ct1 cos ihd2 stAng1
gd st1 sin iwd2 stAng1
gd m1 mod ct1 st1 0
gd n1 */ iwd2 ihd2 m1
gd dx1 cos n1 stAng1
gd dy1 sin n1 stAng1
gd x1 +- hc dx1 0
gd y1 +- vc dy1 0
gd x2 +- hc 0 dx1
gd y2 +- vc 0 dy1
gd idx cos wd2 2700000
gd idy sin hd2 2700000
gd il +- hc 0 idx
gd ir +- hc idx 0
gd it +- vc 0 idy
gd ib +- vc idy 0
rect il it ir ib
path 0 0 norm 1
M l vc
A wd2 hd2 cd2 cd4
A wd2 hd2 3cd4 cd4
A wd2 hd2 0 cd4
A wd2 hd2 cd4 cd4
Z
M x1 y1
A iwd2 ihd2 stAng1 swAng
Z
M x2 y2
A iwd2 ihd2 stAng2 swAng
Z
)"},
    {"nonIsoscelesTrapezoid", R"(av adj1 val 25000
av adj2 val 25000
gd maxAdj */ 50000 w ss
gd a1 pin 0 adj1 maxAdj
gd a2 pin 0 adj2 maxAdj
gd x1 */ ss a1 200000
gd x2 */ ss a1 100000
gd dx3 */ ss a2 100000
gd x3 +- r 0 dx3
gd x4 +/ r x3 2
gd il */ wd3 a1 maxAdj
gd adjm max a1 a2
gd it */ hd3 adjm maxAdj
gd irt */ wd3 a2 maxAdj
gd ir +- r 0 irt
rect il it ir b
path 0 0 norm 1
M l b
L x2 t
L x3 t
L r b
Z
)"},
    {"notchedRightArrow", R"(av adj1 val 50000
av adj2 val 50000
gd maxAdj2 */ 100000 w ss
gd a1 pin 0 adj1 100000
gd a2 pin 0 adj2 maxAdj2
gd dx2 */ ss a2 100000
gd x2 +- r 0 dx2
gd dy1 */ h a1 200000
gd y1 +- vc 0 dy1
gd y2 +- vc dy1 0
gd x1 */ dy1 dx2 hd2
gd x3 +- r 0 x1
rect x1 y1 x3 y2
path 0 0 norm 1
M l y1
L x2 y1
L x2 t
L r vc
L x2 b
L x2 y2
L l y2
L x1 vc
Z
)"},
    {"octagon", R"(av adj val 29289
gd a pin 0 adj 50000
gd x1 */ ss a 100000
gd x2 +- r 0 x1
gd y2 +- b 0 x1
gd il */ x1 1 2
gd ir +- r 0 il
gd ib +- b 0 il
rect il il ir ib
path 0 0 norm 1
M l x1
L x1 t
L x2 t
L r x1
L r y2
L x2 b
L x1 b
L l y2
Z
)"},
    {"parallelogram", R"(av adj val 25000
gd maxAdj */ 100000 w ss
gd a pin 0 adj maxAdj
gd x1 */ ss a 200000
gd x2 */ ss a 100000
gd x6 +- r 0 x1
gd x5 +- r 0 x2
gd x3 */ x5 1 2
gd x4 +- r 0 x3
gd il */ wd2 a maxAdj
gd q1 */ 5 a maxAdj
gd q2 +/ 1 q1 12
gd il */ q2 w 1
gd it */ q2 h 1
gd ir +- r 0 il
gd ib +- b 0 it
gd q3 */ h hc x2
gd y1 pin 0 q3 h
gd y2 +- b 0 y1
rect il it ir ib
path 0 0 norm 1
M l b
L x2 t
L r t
L x5 b
Z
)"},
    {"pentagon", R"(av hf val 105146
av vf val 110557
gd swd2 */ wd2 hf 100000
gd shd2 */ hd2 vf 100000
gd svc */ vc vf 100000
gd dx1 cos swd2 1080000
gd dx2 cos swd2 18360000
gd dy1 sin shd2 1080000
gd dy2 sin shd2 18360000
gd x1 +- hc 0 dx1
gd x2 +- hc 0 dx2
gd x3 +- hc dx2 0
gd x4 +- hc dx1 0
gd y1 +- svc 0 dy1
gd y2 +- svc 0 dy2
gd it */ y1 dx2 dx1
rect x2 it x3 y2
path 0 0 norm 1
M x1 y1
L hc t
L x4 y1
L x3 y2
L x2 y2
Z
)"},
    {"pie", R"(av adj1 val 0
av adj2 val 16200000
gd stAng pin 0 adj1 21599999
gd enAng pin 0 adj2 21599999
gd sw1 +- enAng 0 stAng
gd sw2 +- sw1 21600000 0
gd swAng ?: sw1 sw1 sw2
gd wt1 sin wd2 stAng
gd ht1 cos hd2 stAng
gd dx1 cat2 wd2 ht1 wt1
gd dy1 sat2 hd2 ht1 wt1
gd x1 +- hc dx1 0
gd y1 +- vc dy1 0
gd wt2 sin wd2 enAng
gd ht2 cos hd2 enAng
gd dx2 cat2 wd2 ht2 wt2
gd dy2 sat2 hd2 ht2 wt2
gd x2 +- hc dx2 0
gd y2 +- vc dy2 0
gd idx cos wd2 2700000
gd idy sin hd2 2700000
gd il +- hc 0 idx
gd ir +- hc idx 0
gd it +- vc 0 idy
gd ib +- vc idy 0
rect il ir it ib
path 0 0 norm 1
M x1 y1
A wd2 hd2 stAng swAng
L hc vc
Z
)"},
    {"pieWedge", R"(gd g1 cos w 13500000
gd g2 sin h 13500000
gd x1 +- r g1 0
gd y1 +- b g2 0
rect x1 y1 r b
path 0 0 norm 1
M l b
A w h cd2 cd4
L r b
Z
)"},
    {"plaque", R"(av adj val 16667
gd a pin 0 adj 50000
gd x1 */ ss a 100000
gd x2 +- r 0 x1
gd y2 +- b 0 x1
gd il */ x1 70711 100000
gd ir +- r 0 il
gd ib +- b 0 il
rect il il ir ib
path 0 0 norm 1
M l x1
A x1 x1 cd4 -5400000
L x2 t
A x1 x1 cd2 -5400000
L r y2
A x1 x1 3cd4 -5400000
L x1 b
A x1 x1 0 -5400000
Z
)"},
    {"plaqueTabs", R"(gd md mod w h 0
gd dx */ 1 md 20
gd y1 +- 0 b dx
gd x1 +- 0 r dx
rect dx dx x1 y1
path 0 0 norm 1
M l t
L dx t
A dx dx 0 cd4
Z
path 0 0 norm 1
M l y1
A dx dx 3cd4 cd4
L l b
Z
path 0 0 norm 1
M r t
L r dx
A dx dx cd4 cd4
Z
path 0 0 norm 1
M x1 b
A dx dx cd2 cd4
L r b
Z
)"},
    {"plus", R"(av adj val 25000
gd a pin 0 adj 50000
gd x1 */ ss a 100000
gd x2 +- r 0 x1
gd y2 +- b 0 x1
gd d +- w 0 h
gd il ?: d l x1
gd ir ?: d r x2
gd it ?: d x1 t
gd ib ?: d y2 b
rect il it ir ib
path 0 0 norm 1
M l x1
L x1 x1
L x1 t
L x2 t
L x2 x1
L r x1
L r y2
L x2 y2
L x2 b
L x1 b
L x1 y2
L l y2
Z
)"},
    {"quadArrow", R"(av adj1 val 22500
av adj2 val 22500
av adj3 val 22500
gd a2 pin 0 adj2 50000
gd maxAdj1 */ a2 2 1
gd a1 pin 0 adj1 maxAdj1
gd q1 +- 100000 0 maxAdj1
gd maxAdj3 */ q1 1 2
gd a3 pin 0 adj3 maxAdj3
gd x1 */ ss a3 100000
gd dx2 */ ss a2 100000
gd x2 +- hc 0 dx2
gd x5 +- hc dx2 0
gd dx3 */ ss a1 200000
gd x3 +- hc 0 dx3
gd x4 +- hc dx3 0
gd x6 +- r 0 x1
gd y2 +- vc 0 dx2
gd y5 +- vc dx2 0
gd y3 +- vc 0 dx3
gd y4 +- vc dx3 0
gd y6 +- b 0 x1
gd il */ dx3 x1 dx2
gd ir +- r 0 il
rect il y3 ir y4
path 0 0 norm 1
M l vc
L x1 y2
L x1 y3
L x3 y3
L x3 x1
L x2 x1
L hc t
L x5 x1
L x4 x1
L x4 y3
L x6 y3
L x6 y2
L r vc
L x6 y5
L x6 y4
L x4 y4
L x4 y6
L x5 y6
L hc b
L x2 y6
L x3 y6
L x3 y4
L x1 y4
L x1 y5
Z
)"},
    {"quadArrowCallout", R"(av adj1 val 18515
av adj2 val 18515
av adj3 val 18515
av adj4 val 48123
gd a2 pin 0 adj2 50000
gd maxAdj1 */ a2 2 1
gd a1 pin 0 adj1 maxAdj1
gd maxAdj3 +- 50000 0 a2
gd a3 pin 0 adj3 maxAdj3
gd q2 */ a3 2 1
gd maxAdj4 +- 100000 0 q2
gd a4 pin a1 adj4 maxAdj4
gd dx2 */ ss a2 100000
gd dx3 */ ss a1 200000
gd ah */ ss a3 100000
gd dx1 */ w a4 200000
gd dy1 */ h a4 200000
gd x8 +- r 0 ah
gd x2 +- hc 0 dx1
gd x7 +- hc dx1 0
gd x3 +- hc 0 dx2
gd x6 +- hc dx2 0
gd x4 +- hc 0 dx3
gd x5 +- hc dx3 0
gd y8 +- b 0 ah
gd y2 +- vc 0 dy1
gd y7 +- vc dy1 0
gd y3 +- vc 0 dx2
gd y6 +- vc dx2 0
gd y4 +- vc 0 dx3
gd y5 +- vc dx3 0
rect x2 y2 x7 y7
path 0 0 norm 1
M l vc
L ah y3
L ah y4
L x2 y4
L x2 y2
L x4 y2
L x4 ah
L x3 ah
L hc t
L x6 ah
L x5 ah
L x5 y2
L x7 y2
L x7 y4
L x8 y4
L x8 y3
L r vc
L x8 y6
L x8 y5
L x7 y5
L x7 y7
L x5 y7
L x5 y8
L x6 y8
L hc b
L x3 y8
L x4 y8
L x4 y7
L x2 y7
L x2 y5
L ah y5
L ah y6
Z
)"},
    {"rect", R"(rect l t r b
path 0 0 norm 1
M l t
L r t
L r b
L l b
Z
)"},
    {"ribbon", R"(av adj1 val 16667
av adj2 val 50000
gd a1 pin 0 adj1 33333
gd a2 pin 25000 adj2 75000
gd x10 +- r 0 wd8
gd dx2 */ w a2 200000
gd x2 +- hc 0 dx2
gd x9 +- hc dx2 0
gd x3 +- x2 wd32 0
gd x8 +- x9 0 wd32
gd x5 +- x2 wd8 0
gd x6 +- x9 0 wd8
gd x4 +- x5 0 wd32
gd x7 +- x6 wd32 0
gd y1 */ h a1 200000
gd y2 */ h a1 100000
gd y4 +- b 0 y2
gd y3 */ y4 1 2
gd hR */ h a1 400000
gd y5 +- b 0 hR
gd y6 +- y2 0 hR
rect x2 y2 x9 b
path 0 0 norm 0
M l t
L x4 t
A wd32 hR 3cd4 cd2
L x3 y1
A wd32 hR 3cd4 -10800000
L x8 y2
A wd32 hR cd4 -10800000
L x7 y1
A wd32 hR cd4 cd2
L r t
L x10 y3
L r y4
L x9 y4
L x9 y5
A wd32 hR 0 cd4
L x3 b
A wd32 hR cd4 cd4
L x2 y4
L l y4
L wd8 y3
Z
path 0 0 darkenLess 0
M x5 hR
A wd32 hR 0 cd4
L x3 y1
A wd32 hR 3cd4 -10800000
L x5 y2
Z
M x6 hR
A wd32 hR cd2 -5400000
L x8 y1
A wd32 hR 3cd4 cd2
L x6 y2
Z
path 0 0 none 1
M l t
L x4 t
A wd32 hR 3cd4 cd2
L x3 y1
A wd32 hR 3cd4 -10800000
L x8 y2
A wd32 hR cd4 -10800000
L x7 y1
A wd32 hR cd4 cd2
L r t
L x10 y3
L r y4
L x9 y4
L x9 y5
A wd32 hR 0 cd4
L x3 b
A wd32 hR cd4 cd4
L x2 y4
L l y4
L wd8 y3
Z
M x5 hR
L x5 y2
M x6 y2
L x6 hR
M x2 y4
L x2 y6
M x9 y6
L x9 y4
)"},
    {"ribbon2", R"(av adj1 val 16667
av adj2 val 50000
gd a1 pin 0 adj1 33333
gd a2 pin 25000 adj2 75000
gd x10 +- r 0 wd8
gd dx2 */ w a2 200000
gd x2 +- hc 0 dx2
gd x9 +- hc dx2 0
gd x3 +- x2 wd32 0
gd x8 +- x9 0 wd32
gd x5 +- x2 wd8 0
gd x6 +- x9 0 wd8
gd x4 +- x5 0 wd32
gd x7 +- x6 wd32 0
gd dy1 */ h a1 200000
gd y1 +- b 0 dy1
gd dy2 */ h a1 100000
gd y2 +- b 0 dy2
gd y4 +- t dy2 0
gd y3 +/ y4 b 2
gd hR */ h a1 400000
gd y6 +- b 0 hR
gd y7 +- y1 0 hR
rect x2 t x9 y2
path 0 0 norm 0
M l b
L x4 b
A wd32 hR cd4 -10800000
L x3 y1
A wd32 hR cd4 cd2
L x8 y2
A wd32 hR 3cd4 cd2
L x7 y1
A wd32 hR 3cd4 -10800000
L r b
L x10 y3
L r y4
L x9 y4
L x9 hR
A wd32 hR 0 -5400000
L x3 t
A wd32 hR 3cd4 -5400000
L x2 y4
L l y4
L wd8 y3
Z
path 0 0 darkenLess 0
M x5 y6
A wd32 hR 0 -5400000
L x3 y1
A wd32 hR cd4 cd2
L x5 y2
Z
M x6 y6
A wd32 hR cd2 cd4
L x8 y1
A wd32 hR cd4 -10800000
L x6 y2
Z
path 0 0 none 1
M l b
L wd8 y3
L l y4
L x2 y4
L x2 hR
A wd32 hR cd2 cd4
L x8 t
A wd32 hR 3cd4 cd4
L x9 y4
L x9 y4
L r y4
L x10 y3
L r b
L x7 b
A wd32 hR cd4 cd2
L x8 y1
A wd32 hR cd4 -10800000
L x3 y2
A wd32 hR 3cd4 -10800000
L x4 y1
A wd32 hR 3cd4 cd2
Z
M x5 y2
L x5 y6
M x6 y6
L x6 y2
M x2 y7
L x2 y4
M x9 y4
L x9 y7
)"},
    {"rightArrow", R"(av adj1 val 50000
av adj2 val 50000
gd maxAdj2 */ 100000 w ss
gd a1 pin 0 adj1 100000
gd a2 pin 0 adj2 maxAdj2
gd dx1 */ ss a2 100000
gd x1 +- r 0 dx1
gd dy1 */ h a1 200000
gd y1 +- vc 0 dy1
gd y2 +- vc dy1 0
gd dx2 */ y1 dx1 hd2
gd x2 +- x1 dx2 0
rect l y1 x2 y2
path 0 0 norm 1
M l y1
L x1 y1
L x1 t
L r vc
L x1 b
L x1 y2
L l y2
Z
)"},
    {"rightArrowCallout", R"(av adj1 val 25000
av adj2 val 25000
av adj3 val 25000
av adj4 val 64977
gd maxAdj2 */ 50000 h ss
gd a2 pin 0 adj2 maxAdj2
gd maxAdj1 */ a2 2 1
gd a1 pin 0 adj1 maxAdj1
gd maxAdj3 */ 100000 w ss
gd a3 pin 0 adj3 maxAdj3
gd q2 */ a3 ss w
gd maxAdj4 +- 100000 0 q2
gd a4 pin 0 adj4 maxAdj4
gd dy1 */ ss a2 100000
gd dy2 */ ss a1 200000
gd y1 +- vc 0 dy1
gd y2 +- vc 0 dy2
gd y3 +- vc dy2 0
gd y4 +- vc dy1 0
gd dx3 */ ss a3 100000
gd x3 +- r 0 dx3
gd x2 */ w a4 100000
gd x1 */ x2 1 2
rect l t x2 b
path 0 0 norm 1
M l t
L x2 t
L x2 y2
L x3 y2
L x3 y1
L r vc
L x3 y4
L x3 y3
L x2 y3
L x2 b
L l b
Z
)"},
    {"rightBrace", R"(av adj1 val 8333
av adj2 val 50000
gd a2 pin 0 adj2 100000
gd q1 +- 100000 0 a2
gd q2 min q1 a2
gd q3 */ q2 1 2
gd maxAdj1 */ q3 h ss
gd a1 pin 0 adj1 maxAdj1
gd y1 */ ss a1 100000
gd y3 */ h a2 100000
gd y2 +- y3 0 y1
gd y4 +- b 0 y1
gd dx1 cos wd2 2700000
gd dy1 sin y1 2700000
gd ir +- l dx1 0
gd it +- y1 0 dy1
gd ib +- b dy1 y1
rect l it ir ib
path 0 0 norm 0
M l t
A wd2 y1 3cd4 cd4
L hc y2
A wd2 y1 cd2 -5400000
A wd2 y1 3cd4 -5400000
L hc y4
A wd2 y1 0 cd4
Z
path 0 0 none 1
M l t
A wd2 y1 3cd4 cd4
L hc y2
A wd2 y1 cd2 -5400000
A wd2 y1 3cd4 -5400000
L hc y4
A wd2 y1 0 cd4
)"},
    {"rightBracket", R"(av adj val 8333
gd maxAdj */ 50000 h ss
gd a pin 0 adj maxAdj
gd y1 */ ss a 100000
gd y2 +- b 0 y1
gd dx1 cos w 2700000
gd dy1 sin y1 2700000
gd ir +- l dx1 0
gd it +- y1 0 dy1
gd ib +- b dy1 y1
rect l it ir ib
path 0 0 norm 0
M l t
A w y1 3cd4 cd4
L r y2
A w y1 0 cd4
Z
path 0 0 none 1
M l t
A w y1 3cd4 cd4
L r y2
A w y1 0 cd4
)"},
    {"round1Rect", R"(av adj val 16667
gd a pin 0 adj 50000
gd dx1 */ ss a 100000
gd x1 +- r 0 dx1
gd idx */ dx1 29289 100000
gd ir +- r 0 idx
rect l t ir b
path 0 0 norm 1
M l t
L x1 t
A dx1 dx1 3cd4 cd4
L r b
L l b
Z
)"},
    {"round2DiagRect", R"(av adj1 val 16667
av adj2 val 0
gd a1 pin 0 adj1 50000
gd a2 pin 0 adj2 50000
gd x1 */ ss a1 100000
gd y1 +- b 0 x1
gd a */ ss a2 100000
gd x2 +- r 0 a
gd y2 +- b 0 a
gd dx1 */ x1 29289 100000
gd dx2 */ a 29289 100000
gd d +- dx1 0 dx2
gd dx ?: d dx1 dx2
gd ir +- r 0 dx
gd ib +- b 0 dx
rect dx dx ir ib
path 0 0 norm 1
M x1 t
L x2 t
A a a 3cd4 cd4
L r y1
A x1 x1 0 cd4
L a b
A a a cd4 cd4
L l x1
A x1 x1 cd2 cd4
Z
)"},
    {"round2SameRect", R"(av adj1 val 16667
av adj2 val 0
gd a1 pin 0 adj1 50000
gd a2 pin 0 adj2 50000
gd tx1 */ ss a1 100000
gd tx2 +- r 0 tx1
gd bx1 */ ss a2 100000
gd bx2 +- r 0 bx1
gd by1 +- b 0 bx1
gd d +- tx1 0 bx1
gd tdx */ tx1 29289 100000
gd bdx */ bx1 29289 100000
gd il ?: d tdx bdx
gd ir +- r 0 il
gd ib +- b 0 bdx
rect il tdx ir ib
path 0 0 norm 1
M tx1 t
L tx2 t
A tx1 tx1 3cd4 cd4
L r by1
A bx1 bx1 0 cd4
L bx1 b
A bx1 bx1 cd4 cd4
L l tx1
A tx1 tx1 cd2 cd4
Z
)"},
    {"roundRect", R"(av adj val 16667
gd a pin 0 adj 50000
gd x1 */ ss a 100000
gd x2 +- r 0 x1
gd y2 +- b 0 x1
gd il */ x1 29289 100000
gd ir +- r 0 il
gd ib +- b 0 il
rect il il ir ib
path 0 0 norm 1
M l x1
A x1 x1 cd2 cd4
L x2 t
A x1 x1 3cd4 cd4
L r y2
A x1 x1 0 cd4
L x1 b
A x1 x1 cd4 cd4
Z
)"},
    {"rtTriangle", R"(gd it */ h 7 12
gd ir */ w 7 12
gd ib */ h 11 12
rect wd12 it ir ib
path 0 0 norm 1
M l b
L l t
L r b
Z
)"},
    {"smileyFace", R"(av adj val 4653
gd a pin -4653 adj 4653
gd x1 */ w 4969 21699
gd x2 */ w 6215 21600
gd x3 */ w 13135 21600
gd x4 */ w 16640 21600
gd y1 */ h 7570 21600
gd y3 */ h 16515 21600
gd dy2 */ h a 100000
gd y2 +- y3 0 dy2
gd y4 +- y3 dy2 0
gd dy3 */ h a 50000
gd y5 +- y4 dy3 0
gd idx cos wd2 2700000
gd idy sin hd2 2700000
gd il +- hc 0 idx
gd ir +- hc idx 0
gd it +- vc 0 idy
gd ib +- vc idy 0
gd wR */ w 1125 21600
gd hR */ h 1125 21600
rect il it ir ib
path 0 0 norm 0
M l vc
A wd2 hd2 cd2 21600000
Z
path 0 0 darkenLess 1
M x2 y1
A wR hR cd2 21600000
M x3 y1
A wR hR cd2 21600000
path 0 0 none 1
M x1 y2
Q hc y5 x4 y2
path 0 0 none 1
M l vc
A wd2 hd2 cd2 21600000
Z
)"},
    {"snip1Rect", R"(av adj val 16667
gd a pin 0 adj 50000
gd dx1 */ ss a 100000
gd x1 +- r 0 dx1
gd it */ dx1 1 2
gd ir +/ x1 r 2
rect l it ir b
path 0 0 norm 1
M l t
L x1 t
L r dx1
L r b
L l b
Z
)"},
    {"snip2DiagRect", R"(av adj1 val 0
av adj2 val 16667
gd a1 pin 0 adj1 50000
gd a2 pin 0 adj2 50000
gd lx1 */ ss a1 100000
gd lx2 +- r 0 lx1
gd ly1 +- b 0 lx1
gd rx1 */ ss a2 100000
gd rx2 +- r 0 rx1
gd ry1 +- b 0 rx1
gd d +- lx1 0 rx1
gd dx ?: d lx1 rx1
gd il */ dx 1 2
gd ir +- r 0 il
gd ib +- b 0 il
rect il il ir ib
path 0 0 norm 1
M lx1 t
L rx2 t
L r rx1
L r ly1
L lx2 b
L rx1 b
L l ry1
L l lx1
Z
)"},
    {"snip2SameRect", R"(av adj1 val 16667
av adj2 val 0
gd a1 pin 0 adj1 50000
gd a2 pin 0 adj2 50000
gd tx1 */ ss a1 100000
gd tx2 +- r 0 tx1
gd bx1 */ ss a2 100000
gd bx2 +- r 0 bx1
gd by1 +- b 0 bx1
gd d +- tx1 0 bx1
gd dx ?: d tx1 bx1
gd il */ dx 1 2
gd ir +- r 0 il
gd it */ tx1 1 2
gd ib +/ by1 b 2
rect il it ir ib
path 0 0 norm 1
M tx1 t
L tx2 t
L r tx1
L r by1
L bx2 b
L bx1 b
L l by1
L l tx1
Z
)"},
    {"snipRoundRect", R"(av adj1 val 16667
av adj2 val 16667
gd a1 pin 0 adj1 50000
gd a2 pin 0 adj2 50000
gd x1 */ ss a1 100000
gd dx2 */ ss a2 100000
gd x2 +- r 0 dx2
gd il */ x1 29289 100000
gd ir +/ x2 r 2
rect il il ir b
path 0 0 norm 1
M x1 t
L x2 t
L r dx2
L r b
L l b
L l x1
A x1 x1 cd2 cd4
Z
)"},
    {"squareTabs", R"(gd md mod w h 0
gd dx */ 1 md 20
gd y1 +- 0 b dx
gd x1 +- 0 r dx
rect dx dx x1 y1
path 0 0 norm 1
M l t
L dx t
L dx dx
L l dx
Z
path 0 0 norm 1
M l y1
L dx y1
L dx b
L l b
Z
path 0 0 norm 1
M x1 t
L r t
L r dx
L x1 dx
Z
path 0 0 norm 1
M x1 y1
L r y1
L r b
L x1 b
Z
)"},
    {"star10", R"(av adj val 42533
av hf val 105146
gd a pin 0 adj 50000
gd swd2 */ wd2 hf 100000
gd dx1 */ swd2 95106 100000
gd dx2 */ swd2 58779 100000
gd x1 +- hc 0 dx1
gd x2 +- hc 0 dx2
gd x3 +- hc dx2 0
gd x4 +- hc dx1 0
gd dy1 */ hd2 80902 100000
gd dy2 */ hd2 30902 100000
gd y1 +- vc 0 dy1
gd y2 +- vc 0 dy2
gd y3 +- vc dy2 0
gd y4 +- vc dy1 0
gd iwd2 */ swd2 a 50000
gd ihd2 */ hd2 a 50000
gd sdx1 */ iwd2 80902 100000
gd sdx2 */ iwd2 30902 100000
gd sdy1 */ ihd2 95106 100000
gd sdy2 */ ihd2 58779 100000
gd sx1 +- hc 0 iwd2
gd sx2 +- hc 0 sdx1
gd sx3 +- hc 0 sdx2
gd sx4 +- hc sdx2 0
gd sx5 +- hc sdx1 0
gd sx6 +- hc iwd2 0
gd sy1 +- vc 0 sdy1
gd sy2 +- vc 0 sdy2
gd sy3 +- vc sdy2 0
gd sy4 +- vc sdy1 0
gd yAdj +- vc 0 ihd2
rect sx2 sy2 sx5 sy3
path 0 0 norm 1
M x1 y2
L sx2 sy2
L x2 y1
L sx3 sy1
L hc t
L sx4 sy1
L x3 y1
L sx5 sy2
L x4 y2
L sx6 vc
L x4 y3
L sx5 sy3
L x3 y4
L sx4 sy4
L hc b
L sx3 sy4
L x2 y4
L sx2 sy3
L x1 y3
L sx1 vc
Z
)"},
    {"star12", R"(av adj val 37500
gd a pin 0 adj 50000
gd dx1 cos wd2 1800000
gd dy1 sin hd2 3600000
gd x1 +- hc 0 dx1
gd x3 */ w 3 4
gd x4 +- hc dx1 0
gd y1 +- vc 0 dy1
gd y3 */ h 3 4
gd y4 +- vc dy1 0
gd iwd2 */ wd2 a 50000
gd ihd2 */ hd2 a 50000
gd sdx1 cos iwd2 900000
gd sdx2 cos iwd2 2700000
gd sdx3 cos iwd2 4500000
gd sdy1 sin ihd2 4500000
gd sdy2 sin ihd2 2700000
gd sdy3 sin ihd2 900000
gd sx1 +- hc 0 sdx1
gd sx2 +- hc 0 sdx2
gd sx3 +- hc 0 sdx3
gd sx4 +- hc sdx3 0
gd sx5 +- hc sdx2 0
gd sx6 +- hc sdx1 0
gd sy1 +- vc 0 sdy1
gd sy2 +- vc 0 sdy2
gd sy3 +- vc 0 sdy3
gd sy4 +- vc sdy3 0
gd sy5 +- vc sdy2 0
gd sy6 +- vc sdy1 0
gd yAdj +- vc 0 ihd2
rect sx2 sy2 sx5 sy5
path 0 0 norm 1
M l vc
L sx1 sy3
L x1 hd4
L sx2 sy2
L wd4 y1
L sx3 sy1
L hc t
L sx4 sy1
L x3 y1
L sx5 sy2
L x4 hd4
L sx6 sy3
L r vc
L sx6 sy4
L x4 y3
L sx5 sy5
L x3 y4
L sx4 sy6
L hc b
L sx3 sy6
L wd4 y4
L sx2 sy5
L x1 y3
L sx1 sy4
Z
)"},
    {"star16", R"(av adj val 37500
gd a pin 0 adj 50000
gd dx1 */ wd2 92388 100000
gd dx2 */ wd2 70711 100000
gd dx3 */ wd2 38268 100000
gd dy1 */ hd2 92388 100000
gd dy2 */ hd2 70711 100000
gd dy3 */ hd2 38268 100000
gd x1 +- hc 0 dx1
gd x2 +- hc 0 dx2
gd x3 +- hc 0 dx3
gd x4 +- hc dx3 0
gd x5 +- hc dx2 0
gd x6 +- hc dx1 0
gd y1 +- vc 0 dy1
gd y2 +- vc 0 dy2
gd y3 +- vc 0 dy3
gd y4 +- vc dy3 0
gd y5 +- vc dy2 0
gd y6 +- vc dy1 0
gd iwd2 */ wd2 a 50000
gd ihd2 */ hd2 a 50000
gd sdx1 */ iwd2 98079 100000
gd sdx2 */ iwd2 83147 100000
gd sdx3 */ iwd2 55557 100000
gd sdx4 */ iwd2 19509 100000
gd sdy1 */ ihd2 98079 100000
gd sdy2 */ ihd2 83147 100000
gd sdy3 */ ihd2 55557 100000
gd sdy4 */ ihd2 19509 100000
gd sx1 +- hc 0 sdx1
gd sx2 +- hc 0 sdx2
gd sx3 +- hc 0 sdx3
gd sx4 +- hc 0 sdx4
gd sx5 +- hc sdx4 0
gd sx6 +- hc sdx3 0
gd sx7 +- hc sdx2 0
gd sx8 +- hc sdx1 0
gd sy1 +- vc 0 sdy1
gd sy2 +- vc 0 sdy2
gd sy3 +- vc 0 sdy3
gd sy4 +- vc 0 sdy4
gd sy5 +- vc sdy4 0
gd sy6 +- vc sdy3 0
gd sy7 +- vc sdy2 0
gd sy8 +- vc sdy1 0
gd idx cos iwd2 2700000
gd idy sin ihd2 2700000
gd il +- hc 0 idx
gd it +- vc 0 idy
gd ir +- hc idx 0
gd ib +- vc idy 0
gd yAdj +- vc 0 ihd2
rect il it ir ib
path 0 0 norm 1
M l vc
L sx1 sy4
L x1 y3
L sx2 sy3
L x2 y2
L sx3 sy2
L x3 y1
L sx4 sy1
L hc t
L sx5 sy1
L x4 y1
L sx6 sy2
L x5 y2
L sx7 sy3
L x6 y3
L sx8 sy4
L r vc
L sx8 sy5
L x6 y4
L sx7 sy6
L x5 y5
L sx6 sy7
L x4 y6
L sx5 sy8
L hc b
L sx4 sy8
L x3 y6
L sx3 sy7
L x2 y5
L sx2 sy6
L x1 y4
L sx1 sy5
Z
)"},
    {"star24", R"(av adj val 37500
gd a pin 0 adj 50000
gd dx1 cos wd2 900000
gd dx2 cos wd2 1800000
gd dx3 cos wd2 2700000
gd dx4 val wd4
gd dx5 cos wd2 4500000
gd dy1 sin hd2 4500000
gd dy2 sin hd2 3600000
gd dy3 sin hd2 2700000
gd dy4 val hd4
gd dy5 sin hd2 900000
gd x1 +- hc 0 dx1
gd x2 +- hc 0 dx2
gd x3 +- hc 0 dx3
gd x4 +- hc 0 dx4
gd x5 +- hc 0 dx5
gd x6 +- hc dx5 0
gd x7 +- hc dx4 0
gd x8 +- hc dx3 0
gd x9 +- hc dx2 0
gd x10 +- hc dx1 0
gd y1 +- vc 0 dy1
gd y2 +- vc 0 dy2
gd y3 +- vc 0 dy3
gd y4 +- vc 0 dy4
gd y5 +- vc 0 dy5
gd y6 +- vc dy5 0
gd y7 +- vc dy4 0
gd y8 +- vc dy3 0
gd y9 +- vc dy2 0
gd y10 +- vc dy1 0
gd iwd2 */ wd2 a 50000
gd ihd2 */ hd2 a 50000
gd sdx1 */ iwd2 99144 100000
gd sdx2 */ iwd2 92388 100000
gd sdx3 */ iwd2 79335 100000
gd sdx4 */ iwd2 60876 100000
gd sdx5 */ iwd2 38268 100000
gd sdx6 */ iwd2 13053 100000
gd sdy1 */ ihd2 99144 100000
gd sdy2 */ ihd2 92388 100000
gd sdy3 */ ihd2 79335 100000
gd sdy4 */ ihd2 60876 100000
gd sdy5 */ ihd2 38268 100000
gd sdy6 */ ihd2 13053 100000
gd sx1 +- hc 0 sdx1
gd sx2 +- hc 0 sdx2
gd sx3 +- hc 0 sdx3
gd sx4 +- hc 0 sdx4
gd sx5 +- hc 0 sdx5
gd sx6 +- hc 0 sdx6
gd sx7 +- hc sdx6 0
gd sx8 +- hc sdx5 0
gd sx9 +- hc sdx4 0
gd sx10 +- hc sdx3 0
gd sx11 +- hc sdx2 0
gd sx12 +- hc sdx1 0
gd sy1 +- vc 0 sdy1
gd sy2 +- vc 0 sdy2
gd sy3 +- vc 0 sdy3
gd sy4 +- vc 0 sdy4
gd sy5 +- vc 0 sdy5
gd sy6 +- vc 0 sdy6
gd sy7 +- vc sdy6 0
gd sy8 +- vc sdy5 0
gd sy9 +- vc sdy4 0
gd sy10 +- vc sdy3 0
gd sy11 +- vc sdy2 0
gd sy12 +- vc sdy1 0
gd idx cos iwd2 2700000
gd idy sin ihd2 2700000
gd il +- hc 0 idx
gd it +- vc 0 idy
gd ir +- hc idx 0
gd ib +- vc idy 0
gd yAdj +- vc 0 ihd2
rect il it ir ib
path 0 0 norm 1
M l vc
L sx1 sy6
L x1 y5
L sx2 sy5
L x2 y4
L sx3 sy4
L x3 y3
L sx4 sy3
L x4 y2
L sx5 sy2
L x5 y1
L sx6 sy1
L hc t
L sx7 sy1
L x6 y1
L sx8 sy2
L x7 y2
L sx9 sy3
L x8 y3
L sx10 sy4
L x9 y4
L sx11 sy5
L x10 y5
L sx12 sy6
L r vc
L sx12 sy7
L x10 y6
L sx11 sy8
L x9 y7
L sx10 sy9
L x8 y8
L sx9 sy10
L x7 y9
L sx8 sy11
L x6 y10
L sx7 sy12
L hc b
L sx6 sy12
L x5 y10
L sx5 sy11
L x4 y9
L sx4 sy10
L x3 y8
L sx3 sy9
L x2 y7
L sx2 sy8
L x1 y6
L sx1 sy7
Z
)"},
    {"star32", R"(av adj val 37500
gd a pin 0 adj 50000
gd dx1 */ wd2 98079 100000
gd dx2 */ wd2 92388 100000
gd dx3 */ wd2 83147 100000
gd dx4 cos wd2 2700000
gd dx5 */ wd2 55557 100000
gd dx6 */ wd2 38268 100000
gd dx7 */ wd2 19509 100000
gd dy1 */ hd2 98079 100000
gd dy2 */ hd2 92388 100000
gd dy3 */ hd2 83147 100000
gd dy4 sin hd2 2700000
gd dy5 */ hd2 55557 100000
gd dy6 */ hd2 38268 100000
gd dy7 */ hd2 19509 100000
gd x1 +- hc 0 dx1
gd x2 +- hc 0 dx2
gd x3 +- hc 0 dx3
gd x4 +- hc 0 dx4
gd x5 +- hc 0 dx5
gd x6 +- hc 0 dx6
gd x7 +- hc 0 dx7
gd x8 +- hc dx7 0
gd x9 +- hc dx6 0
gd x10 +- hc dx5 0
gd x11 +- hc dx4 0
gd x12 +- hc dx3 0
gd x13 +- hc dx2 0
gd x14 +- hc dx1 0
gd y1 +- vc 0 dy1
gd y2 +- vc 0 dy2
gd y3 +- vc 0 dy3
gd y4 +- vc 0 dy4
gd y5 +- vc 0 dy5
gd y6 +- vc 0 dy6
gd y7 +- vc 0 dy7
gd y8 +- vc dy7 0
gd y9 +- vc dy6 0
gd y10 +- vc dy5 0
gd y11 +- vc dy4 0
gd y12 +- vc dy3 0
gd y13 +- vc dy2 0
gd y14 +- vc dy1 0
gd iwd2 */ wd2 a 50000
gd ihd2 */ hd2 a 50000
gd sdx1 */ iwd2 99518 100000
gd sdx2 */ iwd2 95694 100000
gd sdx3 */ iwd2 88192 100000
gd sdx4 */ iwd2 77301 100000
gd sdx5 */ iwd2 63439 100000
gd sdx6 */ iwd2 47140 100000
gd sdx7 */ iwd2 29028 100000
gd sdx8 */ iwd2 9802 100000
gd sdy1 */ ihd2 99518 100000
gd sdy2 */ ihd2 95694 100000
gd sdy3 */ ihd2 88192 100000
gd sdy4 */ ihd2 77301 100000
gd sdy5 */ ihd2 63439 100000
gd sdy6 */ ihd2 47140 100000
gd sdy7 */ ihd2 29028 100000
gd sdy8 */ ihd2 9802 100000
gd sx1 +- hc 0 sdx1
gd sx2 +- hc 0 sdx2
gd sx3 +- hc 0 sdx3
gd sx4 +- hc 0 sdx4
gd sx5 +- hc 0 sdx5
gd sx6 +- hc 0 sdx6
gd sx7 +- hc 0 sdx7
gd sx8 +- hc 0 sdx8
gd sx9 +- hc sdx8 0
gd sx10 +- hc sdx7 0
gd sx11 +- hc sdx6 0
gd sx12 +- hc sdx5 0
gd sx13 +- hc sdx4 0
gd sx14 +- hc sdx3 0
gd sx15 +- hc sdx2 0
gd sx16 +- hc sdx1 0
gd sy1 +- vc 0 sdy1
gd sy2 +- vc 0 sdy2
gd sy3 +- vc 0 sdy3
gd sy4 +- vc 0 sdy4
gd sy5 +- vc 0 sdy5
gd sy6 +- vc 0 sdy6
gd sy7 +- vc 0 sdy7
gd sy8 +- vc 0 sdy8
gd sy9 +- vc sdy8 0
gd sy10 +- vc sdy7 0
gd sy11 +- vc sdy6 0
gd sy12 +- vc sdy5 0
gd sy13 +- vc sdy4 0
gd sy14 +- vc sdy3 0
gd sy15 +- vc sdy2 0
gd sy16 +- vc sdy1 0
gd idx cos iwd2 2700000
gd idy sin ihd2 2700000
gd il +- hc 0 idx
gd it +- vc 0 idy
gd ir +- hc idx 0
gd ib +- vc idy 0
gd yAdj +- vc 0 ihd2
rect il it ir ib
path 0 0 norm 1
M l vc
L sx1 sy8
L x1 y7
L sx2 sy7
L x2 y6
L sx3 sy6
L x3 y5
L sx4 sy5
L x4 y4
L sx5 sy4
L x5 y3
L sx6 sy3
L x6 y2
L sx7 sy2
L x7 y1
L sx8 sy1
L hc t
L sx9 sy1
L x8 y1
L sx10 sy2
L x9 y2
L sx11 sy3
L x10 y3
L sx12 sy4
L x11 y4
L sx13 sy5
L x12 y5
L sx14 sy6
L x13 y6
L sx15 sy7
L x14 y7
L sx16 sy8
L r vc
L sx16 sy9
L x14 y8
L sx15 sy10
L x13 y9
L sx14 sy11
L x12 y10
L sx13 sy12
L x11 y11
L sx12 sy13
L x10 y12
L sx11 sy14
L x9 y13
L sx10 sy15
L x8 y14
L sx9 sy16
L hc b
L sx8 sy16
L x7 y14
L sx7 sy15
L x6 y13
L sx6 sy14
L x5 y12
L sx5 sy13
L x4 y11
L sx4 sy12
L x3 y10
L sx3 sy11
L x2 y9
L sx2 sy10
L x1 y8
L sx1 sy9
Z
)"},
    {"star4", R"(av adj val 12500
gd a pin 0 adj 50000
gd iwd2 */ wd2 a 50000
gd ihd2 */ hd2 a 50000
gd sdx cos iwd2 2700000
gd sdy sin ihd2 2700000
gd sx1 +- hc 0 sdx
gd sx2 +- hc sdx 0
gd sy1 +- vc 0 sdy
gd sy2 +- vc sdy 0
gd yAdj +- vc 0 ihd2
rect sx1 sy1 sx2 sy2
path 0 0 norm 1
M l vc
L sx1 sy1
L hc t
L sx2 sy1
L r vc
L sx2 sy2
L hc b
L sx1 sy2
Z
)"},
    {"star5", R"(av adj val 19098
av hf val 105146
av vf val 110557
gd a pin 0 adj 50000
gd swd2 */ wd2 hf 100000
gd shd2 */ hd2 vf 100000
gd svc */ vc vf 100000
gd dx1 cos swd2 1080000
gd dx2 cos swd2 18360000
gd dy1 sin shd2 1080000
gd dy2 sin shd2 18360000
gd x1 +- hc 0 dx1
gd x2 +- hc 0 dx2
gd x3 +- hc dx2 0
gd x4 +- hc dx1 0
gd y1 +- svc 0 dy1
gd y2 +- svc 0 dy2
gd iwd2 */ swd2 a 50000
gd ihd2 */ shd2 a 50000
gd sdx1 cos iwd2 20520000
gd sdx2 cos iwd2 3240000
gd sdy1 sin ihd2 3240000
gd sdy2 sin ihd2 20520000
gd sx1 +- hc 0 sdx1
gd sx2 +- hc 0 sdx2
gd sx3 +- hc sdx2 0
gd sx4 +- hc sdx1 0
gd sy1 +- svc 0 sdy1
gd sy2 +- svc 0 sdy2
gd sy3 +- svc ihd2 0
gd yAdj +- svc 0 ihd2
rect sx1 sy1 sx4 sy3
path 0 0 norm 1
M x1 y1
L sx2 sy1
L hc t
L sx3 sy1
L x4 y1
L sx4 sy2
L x3 y2
L hc sy3
L x2 y2
L sx1 sy2
Z
)"},
    {"star6", R"(av adj val 28868
av hf val 115470
gd a pin 0 adj 50000
gd swd2 */ wd2 hf 100000
gd dx1 cos swd2 1800000
gd x1 +- hc 0 dx1
gd x2 +- hc dx1 0
gd y2 +- vc hd4 0
gd iwd2 */ swd2 a 50000
gd ihd2 */ hd2 a 50000
gd sdx2 */ iwd2 1 2
gd sx1 +- hc 0 iwd2
gd sx2 +- hc 0 sdx2
gd sx3 +- hc sdx2 0
gd sx4 +- hc iwd2 0
gd sdy1 sin ihd2 3600000
gd sy1 +- vc 0 sdy1
gd sy2 +- vc sdy1 0
gd yAdj +- vc 0 ihd2
rect sx1 sy1 sx4 sy2
path 0 0 norm 1
M x1 hd4
L sx2 sy1
L hc t
L sx3 sy1
L x2 hd4
L sx4 vc
L x2 y2
L sx3 sy2
L hc b
L sx2 sy2
L x1 y2
L sx1 vc
Z
)"},
    {"star7", R"(av adj val 34601
av hf val 102572
av vf val 105210
gd a pin 0 adj 50000
gd swd2 */ wd2 hf 100000
gd shd2 */ hd2 vf 100000
gd svc */ vc vf 100000
gd dx1 */ swd2 97493 100000
gd dx2 */ swd2 78183 100000
gd dx3 */ swd2 43388 100000
gd dy1 */ shd2 62349 100000
gd dy2 */ shd2 22252 100000
gd dy3 */ shd2 90097 100000
gd x1 +- hc 0 dx1
gd x2 +- hc 0 dx2
gd x3 +- hc 0 dx3
gd x4 +- hc dx3 0
gd x5 +- hc dx2 0
gd x6 +- hc dx1 0
gd y1 +- svc 0 dy1
gd y2 +- svc dy2 0
gd y3 +- svc dy3 0
gd iwd2 */ swd2 a 50000
gd ihd2 */ shd2 a 50000
gd sdx1 */ iwd2 97493 100000
gd sdx2 */ iwd2 78183 100000
gd sdx3 */ iwd2 43388 100000
gd sx1 +- hc 0 sdx1
gd sx2 +- hc 0 sdx2
gd sx3 +- hc 0 sdx3
gd sx4 +- hc sdx3 0
gd sx5 +- hc sdx2 0
gd sx6 +- hc sdx1 0
gd sdy1 */ ihd2 90097 100000
gd sdy2 */ ihd2 22252 100000
gd sdy3 */ ihd2 62349 100000
gd sy1 +- svc 0 sdy1
gd sy2 +- svc 0 sdy2
gd sy3 +- svc sdy3 0
gd sy4 +- svc ihd2 0
gd yAdj +- svc 0 ihd2
rect sx2 sy1 sx5 sy3
path 0 0 norm 1
M x1 y2
L sx1 sy2
L x2 y1
L sx3 sy1
L hc t
L sx4 sy1
L x5 y1
L sx6 sy2
L x6 y2
L sx5 sy3
L x4 y3
L hc sy4
L x3 y3
L sx2 sy3
Z
)"},
    {"star8", R"(av adj val 37500
gd a pin 0 adj 50000
gd dx1 cos wd2 2700000
gd x1 +- hc 0 dx1
gd x2 +- hc dx1 0
gd dy1 sin hd2 2700000
gd y1 +- vc 0 dy1
gd y2 +- vc dy1 0
gd iwd2 */ wd2 a 50000
gd ihd2 */ hd2 a 50000
gd sdx1 */ iwd2 92388 100000
gd sdx2 */ iwd2 38268 100000
gd sdy1 */ ihd2 92388 100000
gd sdy2 */ ihd2 38268 100000
gd sx1 +- hc 0 sdx1
gd sx2 +- hc 0 sdx2
gd sx3 +- hc sdx2 0
gd sx4 +- hc sdx1 0
gd sy1 +- vc 0 sdy1
gd sy2 +- vc 0 sdy2
gd sy3 +- vc sdy2 0
gd sy4 +- vc sdy1 0
gd yAdj +- vc 0 ihd2
rect sx1 sy1 sx4 sy4
path 0 0 norm 1
M l vc
L sx1 sy2
L x1 y1
L sx2 sy1
L hc t
L sx3 sy1
L x2 y1
L sx4 sy2
L r vc
L sx4 sy3
L x2 y2
L sx3 sy4
L hc b
L sx2 sy4
L x1 y2
L sx1 sy3
Z
)"},
    {"straightConnector1", R"(rect l t r b
path 0 0 none 1
M l t
L r b
)"},
    {"stripedRightArrow", R"(av adj1 val 50000
av adj2 val 50000
gd maxAdj2 */ 84375 w ss
gd a1 pin 0 adj1 100000
gd a2 pin 0 adj2 maxAdj2
gd x4 */ ss 5 32
gd dx5 */ ss a2 100000
gd x5 +- r 0 dx5
gd dy1 */ h a1 200000
gd y1 +- vc 0 dy1
gd y2 +- vc dy1 0
gd dx6 */ dy1 dx5 hd2
gd x6 +- r 0 dx6
rect x4 y1 x6 y2
path 0 0 norm 1
M l y1
L ssd32 y1
L ssd32 y2
L l y2
Z
M ssd16 y1
L ssd8 y1
L ssd8 y2
L ssd16 y2
Z
M x4 y1
L x5 y1
L x5 t
L r vc
L x5 b
L x5 y2
L x4 y2
Z
)"},
    {"sun", R"(av adj val 25000
gd a pin 12500 adj 46875
gd g0 +- 50000 0 a
gd g1 */ g0 30274 32768
gd g2 */ g0 12540 32768
gd g3 +- g1 50000 0
gd g4 +- g2 50000 0
gd g5 +- 50000 0 g1
gd g6 +- 50000 0 g2
gd g7 */ g0 23170 32768
gd g8 +- 50000 g7 0
gd g9 +- 50000 0 g7
gd g10 */ g5 3 4
gd g11 */ g6 3 4
gd g12 +- g10 3662 0
gd g13 +- g11 3662 0
gd g14 +- g11 12500 0
gd g15 +- 100000 0 g10
gd g16 +- 100000 0 g12
gd g17 +- 100000 0 g13
gd g18 +- 100000 0 g14
gd ox1 */ w 18436 21600
gd oy1 */ h 3163 21600
gd ox2 */ w 3163 21600
gd oy2 */ h 18436 21600
gd x8 */ w g8 100000
gd x9 */ w g9 100000
gd x10 */ w g10 100000
gd x12 */ w g12 100000
gd x13 */ w g13 100000
gd x14 */ w g14 100000
gd x15 */ w g15 100000
gd x16 */ w g16 100000
gd x17 */ w g17 100000
gd x18 */ w g18 100000
gd x19 */ w a 100000
gd wR */ w g0 100000
gd hR */ h g0 100000
gd y8 */ h g8 100000
gd y9 */ h g9 100000
gd y10 */ h g10 100000
gd y12 */ h g12 100000
gd y13 */ h g13 100000
gd y14 */ h g14 100000
gd y15 */ h g15 100000
gd y16 */ h g16 100000
gd y17 */ h g17 100000
gd y18 */ h g18 100000
rect x9 y9 x8 y8
path 0 0 norm 1
M r vc
L x15 y18
L x15 y14
Z
M ox1 oy1
L x16 y13
L x17 y12
Z
M hc t
L x18 y10
L x14 y10
Z
M ox2 oy1
L x13 y12
L x12 y13
Z
M l vc
L x10 y14
L x10 y18
Z
M ox2 oy2
L x12 y17
L x13 y16
Z
M hc b
L x14 y15
L x18 y15
Z
M ox1 oy2
L x17 y16
L x16 y17
Z
M x19 vc
A wR hR cd2 21600000
Z
)"},
    {"swooshArrow", R"(av adj1 val 25000
av adj2 val 16667
gd a1 pin 1 adj1 75000
gd maxAdj2 */ 70000 w ss
gd a2 pin 0 adj2 maxAdj2
gd ad1 */ h a1 100000
gd ad2 */ ss a2 100000
gd xB +- r 0 ad2
gd yB +- t ssd8 0
gd alfa */ cd4 1 14
gd dx0 tan ssd8 alfa
gd xC +- xB 0 dx0
gd dx1 tan ad1 alfa
gd yF +- yB ad1 0
gd xF +- xB dx1 0
gd xE +- xF dx0 0
gd yE +- yF ssd8 0
gd dy2 +- yE 0 t
gd dy22 */ dy2 1 2
gd dy3 */ h 1 20
gd yD +- t dy22 dy3
gd dy4 */ hd6 1 1
gd yP1 +- hd6 dy4 0
gd xP1 val wd6
gd dy5 */ hd6 1 2
gd yP2 +- yF dy5 0
gd xP2 val wd4
rect l t r b
path 0 0 norm 1
M l b
Q xP1 yP1 xB yB
L xC t
L r yD
L xE yE
L xF yF
Q xP2 yP2 l b
Z
)"},
    {"teardrop", R"(av adj val 100000
gd a pin 0 adj 200000
gd r2 sqrt 2
gd tw */ wd2 r2 1
gd th */ hd2 r2 1
gd sw */ tw a 100000
gd sh */ th a 100000
gd dx1 cos sw 2700000
gd dy1 sin sh 2700000
gd x1 +- hc dx1 0
gd y1 +- vc 0 dy1
gd x2 +/ hc x1 2
gd y2 +/ vc y1 2
gd idx cos wd2 2700000
gd idy sin hd2 2700000
gd il +- hc 0 idx
gd ir +- hc idx 0
gd it +- vc 0 idy
gd ib +- vc idy 0
rect il it ir ib
path 0 0 norm 1
M l vc
A wd2 hd2 cd2 cd4
Q x2 t x1 y1
Q r y2 r vc
A wd2 hd2 0 cd4
A wd2 hd2 cd4 cd4
Z
)"},
    {"trapezoid", R"(av adj val 25000
gd maxAdj */ 50000 w ss
gd a pin 0 adj maxAdj
gd x1 */ ss a 200000
gd x2 */ ss a 100000
gd x3 +- r 0 x2
gd x4 +- r 0 x1
gd il */ wd3 a maxAdj
gd it */ hd3 a maxAdj
gd ir +- r 0 il
rect il it ir b
path 0 0 norm 1
M l b
L x2 t
L x3 t
L r b
Z
)"},
    {"triangle", R"(av adj val 50000
gd a pin 0 adj 100000
gd x1 */ w a 200000
gd x2 */ w a 100000
gd x3 +- x1 wd2 0
rect x1 vc x3 b
path 0 0 norm 1
M l b
L x2 t
L r b
Z
)"},
    {"upArrow", R"(av adj1 val 50000
av adj2 val 50000
gd maxAdj2 */ 100000 h ss
gd a1 pin 0 adj1 100000
gd a2 pin 0 adj2 maxAdj2
gd dy2 */ ss a2 100000
gd y2 +- t dy2 0
gd dx1 */ w a1 200000
gd x1 +- hc 0 dx1
gd x2 +- hc dx1 0
gd dy1 */ x1 dy2 wd2
gd y1 +- y2 0 dy1
rect x1 y1 x2 b
path 0 0 norm 1
M l y2
L hc t
L r y2
L x2 y2
L x2 b
L x1 b
L x1 y2
Z
)"},
    {"upArrowCallout", R"(av adj1 val 25000
av adj2 val 25000
av adj3 val 25000
av adj4 val 64977
gd maxAdj2 */ 50000 w ss
gd a2 pin 0 adj2 maxAdj2
gd maxAdj1 */ a2 2 1
gd a1 pin 0 adj1 maxAdj1
gd maxAdj3 */ 100000 h ss
gd a3 pin 0 adj3 maxAdj3
gd q2 */ a3 ss h
gd maxAdj4 +- 100000 0 q2
gd a4 pin 0 adj4 maxAdj4
gd dx1 */ ss a2 100000
gd dx2 */ ss a1 200000
gd x1 +- hc 0 dx1
gd x2 +- hc 0 dx2
gd x3 +- hc dx2 0
gd x4 +- hc dx1 0
gd y1 */ ss a3 100000
gd dy2 */ h a4 100000
gd y2 +- b 0 dy2
gd y3 +/ y2 b 2
rect l y2 r b
path 0 0 norm 1
M l y2
L x2 y2
L x2 y1
L x1 y1
L hc t
L x4 y1
L x3 y1
L x3 y2
L r y2
L r b
L l b
Z
)"},
    {"upDownArrow", R"(av adj1 val 50000
av adj2 val 50000
gd maxAdj2 */ 50000 h ss
gd a1 pin 0 adj1 100000
gd a2 pin 0 adj2 maxAdj2
gd y2 */ ss a2 100000
gd y3 +- b 0 y2
gd dx1 */ w a1 200000
gd x1 +- hc 0 dx1
gd x2 +- hc dx1 0
gd dy1 */ x1 y2 wd2
gd y1 +- y2 0 dy1
gd y4 +- y3 dy1 0
rect x1 y1 x2 y4
path 0 0 norm 1
M l y2
L hc t
L r y2
L x2 y2
L x2 y3
L r y3
L hc b
L l y3
L x1 y3
L x1 y2
Z
)"},
    {"upDownArrowCallout", R"(av adj1 val 25000
av adj2 val 25000
av adj3 val 25000
av adj4 val 48123
gd maxAdj2 */ 50000 w ss
gd a2 pin 0 adj2 maxAdj2
gd maxAdj1 */ a2 2 1
gd a1 pin 0 adj1 maxAdj1
gd maxAdj3 */ 50000 h ss
gd a3 pin 0 adj3 maxAdj3
gd q2 */ a3 ss hd2
gd maxAdj4 +- 100000 0 q2
gd a4 pin 0 adj4 maxAdj4
gd dx1 */ ss a2 100000
gd dx2 */ ss a1 200000
gd x1 +- hc 0 dx1
gd x2 +- hc 0 dx2
gd x3 +- hc dx2 0
gd x4 +- hc dx1 0
gd y1 */ ss a3 100000
gd y4 +- b 0 y1
gd dy2 */ h a4 200000
gd y2 +- vc 0 dy2
gd y3 +- vc dy2 0
rect l y2 r y3
path 0 0 norm 1
M l y2
L x2 y2
L x2 y1
L x1 y1
L hc t
L x4 y1
L x3 y1
L x3 y2
L r y2
L r y3
L x3 y3
L x3 y4
L x4 y4
L hc b
L x1 y4
L x2 y4
L x2 y3
L l y3
Z
)"},
    {"uturnArrow", R"(av adj1 val 25000
av adj2 val 25000
av adj3 val 25000
av adj4 val 43750
av adj5 val 75000
gd a2 pin 0 adj2 25000
gd maxAdj1 */ a2 2 1
gd a1 pin 0 adj1 maxAdj1
gd q2 */ a1 ss h
gd q3 +- 100000 0 q2
gd maxAdj3 */ q3 h ss
gd a3 pin 0 adj3 maxAdj3
gd q1 +- a3 a1 0
gd minAdj5 */ q1 ss h
gd a5 pin minAdj5 adj5 100000
gd th */ ss a1 100000
gd aw2 */ ss a2 100000
gd th2 */ th 1 2
gd dh2 +- aw2 0 th2
gd y5 */ h a5 100000
gd ah */ ss a3 100000
gd y4 +- y5 0 ah
gd x9 +- r 0 dh2
gd bw */ x9 1 2
gd bs min bw y4
gd maxAdj4 */ bs 100000 ss
gd a4 pin 0 adj4 maxAdj4
gd bd */ ss a4 100000
gd bd3 +- bd 0 th
gd bd2 max bd3 0
gd x3 +- th bd2 0
gd x8 +- r 0 aw2
gd x6 +- x8 0 aw2
gd x7 +- x6 dh2 0
gd x4 +- x9 0 bd
gd x5 +- x7 0 bd2
gd cx +/ th x7 2
rect l t r b
path 0 0 norm 1
M l b
L l bd
A bd bd cd2 cd4
L x4 t
A bd bd 3cd4 cd4
L x9 y4
L r y4
L x8 y5
L x6 y4
L x7 y4
L x7 x3
A bd2 bd2 0 -5400000
L x3 th
A bd2 bd2 3cd4 -5400000
L th b
Z
)"},
    {"verticalScroll", R"(av adj val 12500
gd a pin 0 adj 25000
gd ch */ ss a 100000
gd ch2 */ ch 1 2
gd ch4 */ ch 1 4
gd x3 +- ch ch2 0
gd x4 +- ch ch 0
gd x6 +- r 0 ch
gd x7 +- r 0 ch2
gd x5 +- x6 0 ch2
gd y3 +- b 0 ch
gd y4 +- b 0 ch2
rect ch ch x6 y4
path 0 0 norm 0
M ch2 b
A ch2 ch2 cd4 -5400000
L ch2 y4
A ch4 ch4 cd4 -10800000
L ch y3
L ch ch2
A ch2 ch2 cd2 cd4
L x7 t
A ch2 ch2 3cd4 cd2
L x6 ch
L x6 y4
A ch2 ch2 0 cd4
Z
M x4 ch2
A ch2 ch2 0 cd4
A ch4 ch4 cd4 cd2
Z
path 0 0 darkenLess 0
M x4 ch2
A ch2 ch2 0 cd4
A ch4 ch4 cd4 cd2
Z
M ch y4
A ch2 ch2 0 3cd4
A ch4 ch4 3cd4 cd2
Z
path 0 0 none 1
M ch y3
L ch ch2
A ch2 ch2 cd2 cd4
L x7 t
A ch2 ch2 3cd4 cd2
L x6 ch
L x6 y4
A ch2 ch2 0 cd4
L ch2 b
A ch2 ch2 cd4 cd2
Z
M x3 t
A ch2 ch2 3cd4 cd2
A ch4 ch4 cd4 cd2
L x4 ch2
M x6 ch
L x3 ch
M ch2 y3
A ch4 ch4 3cd4 cd2
L ch y4
M ch2 b
A ch2 ch2 cd4 -5400000
L ch y3
)"},
    {"wave", R"(av adj1 val 12500
av adj2 val 0
gd a1 pin 0 adj1 20000
gd a2 pin -10000 adj2 10000
gd y1 */ h a1 100000
gd dy2 */ y1 10 3
gd y2 +- y1 0 dy2
gd y3 +- y1 dy2 0
gd y4 +- b 0 y1
gd y5 +- y4 0 dy2
gd y6 +- y4 dy2 0
gd dx1 */ w a2 100000
gd of2 */ w a2 50000
gd x1 abs dx1
gd dx2 ?: of2 0 of2
gd x2 +- l 0 dx2
gd dx5 ?: of2 of2 0
gd x5 +- r 0 dx5
gd dx3 +/ dx2 x5 3
gd x3 +- x2 dx3 0
gd x4 +/ x3 x5 2
gd x6 +- l dx5 0
gd x10 +- r dx2 0
gd x7 +- x6 dx3 0
gd x8 +/ x7 x10 2
gd x9 +- r 0 x1
gd xAdj +- hc dx1 0
gd xAdj2 +- hc 0 dx1
gd il max x2 x6
gd ir min x5 x10
gd it */ h a1 50000
gd ib +- b 0 it
rect il it ir ib
path 0 0 norm 1
M x2 y1
C x3 y2 x4 y3 x5 y1
L x10 y4
C x8 y6 x7 y5 x6 y4
Z
)"},
    {"wedgeEllipseCallout", R"(av adj1 val -20833
av adj2 val 62500
gd dxPos */ w adj1 100000
gd dyPos */ h adj2 100000
gd xPos +- hc dxPos 0
gd yPos +- vc dyPos 0
gd sdx */ dxPos h 1
gd sdy */ dyPos w 1
gd pang at2 sdx sdy
gd stAng +- pang 660000 0
gd enAng +- pang 0 660000
gd dx1 cos wd2 stAng
gd dy1 sin hd2 stAng
gd x1 +- hc dx1 0
gd y1 +- vc dy1 0
gd dx2 cos wd2 enAng
gd dy2 sin hd2 enAng
gd x2 +- hc dx2 0
gd y2 +- vc dy2 0
gd stAng1 at2 dx1 dy1
gd enAng1 at2 dx2 dy2
gd swAng1 +- enAng1 0 stAng1
gd swAng2 +- swAng1 21600000 0
gd swAng ?: swAng1 swAng1 swAng2
gd idx cos wd2 2700000
gd idy sin hd2 2700000
gd il +- hc 0 idx
gd ir +- hc idx 0
gd it +- vc 0 idy
gd ib +- vc idy 0
rect il it ir ib
path 0 0 norm 1
M xPos yPos
L x1 y1
A wd2 hd2 stAng1 swAng
Z
)"},
    {"wedgeRectCallout", R"(av adj1 val -20833
av adj2 val 62500
gd dxPos */ w adj1 100000
gd dyPos */ h adj2 100000
gd xPos +- hc dxPos 0
gd yPos +- vc dyPos 0
gd dx +- xPos 0 hc
gd dy +- yPos 0 vc
gd dq */ dxPos h w
gd ady abs dyPos
gd adq abs dq
gd dz +- ady 0 adq
gd xg1 ?: dxPos 7 2
gd xg2 ?: dxPos 10 5
gd x1 */ w xg1 12
gd x2 */ w xg2 12
gd yg1 ?: dyPos 7 2
gd yg2 ?: dyPos 10 5
gd y1 */ h yg1 12
gd y2 */ h yg2 12
gd t1 ?: dxPos l xPos
gd xl ?: dz l t1
gd t2 ?: dyPos x1 xPos
gd xt ?: dz t2 x1
gd t3 ?: dxPos xPos r
gd xr ?: dz r t3
gd t4 ?: dyPos xPos x1
gd xb ?: dz t4 x1
gd t5 ?: dxPos y1 yPos
gd yl ?: dz y1 t5
gd t6 ?: dyPos t yPos
gd yt ?: dz t6 t
gd t7 ?: dxPos yPos y1
gd yr ?: dz y1 t7
gd t8 ?: dyPos yPos b
gd yb ?: dz t8 b
rect l t r b
path 0 0 norm 1
M l t
L x1 t
L xt yt
L x2 t
L r t
L r y1
L xr yr
L r y2
L r b
L x2 b
L xb yb
L x1 b
L l b
L l y2
L xl yl
L l y1
Z
)"},
    {"wedgeRoundRectCallout", R"(av adj1 val -20833
av adj2 val 62500
av adj3 val 16667
gd dxPos */ w adj1 100000
gd dyPos */ h adj2 100000
gd xPos +- hc dxPos 0
gd yPos +- vc dyPos 0
gd dq */ dxPos h w
gd ady abs dyPos
gd adq abs dq
gd dz +- ady 0 adq
gd xg1 ?: dxPos 7 2
gd xg2 ?: dxPos 10 5
gd x1 */ w xg1 12
gd x2 */ w xg2 12
gd yg1 ?: dyPos 7 2
gd yg2 ?: dyPos 10 5
gd y1 */ h yg1 12
gd y2 */ h yg2 12
gd t1 ?: dxPos l xPos
gd xl ?: dz l t1
gd t2 ?: dyPos x1 xPos
gd xt ?: dz t2 x1
gd t3 ?: dxPos xPos r
gd xr ?: dz r t3
gd t4 ?: dyPos xPos x1
gd xb ?: dz t4 x1
gd t5 ?: dxPos y1 yPos
gd yl ?: dz y1 t5
gd t6 ?: dyPos t yPos
gd yt ?: dz t6 t
gd t7 ?: dxPos yPos y1
gd yr ?: dz y1 t7
gd t8 ?: dyPos yPos b
gd yb ?: dz t8 b
gd u1 */ ss adj3 100000
gd u2 +- r 0 u1
gd v2 +- b 0 u1
gd il */ u1 29289 100000
gd ir +- r 0 il
gd ib +- b 0 il
rect il il ir ib
path 0 0 norm 1
M l u1
A u1 u1 cd2 cd4
L x1 t
L xt yt
L x2 t
L u2 t
A u1 u1 3cd4 cd4
L r y1
L xr yr
L r y2
L r v2
A u1 u1 0 cd4
L x2 b
L xb yb
L x1 b
L u1 b
A u1 u1 cd4 cd4
L l y2
L xl yl
L l y1
Z
)"},
};

}  // namespace geometry
