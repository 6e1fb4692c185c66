// The images command's walk: each picture's image as python-pptx reads it
// (Picture.image, SlidePart.get_image, ImagePart.image), or the exception it
// raises, where that exception's text is certain; anything else falls back.
#include "pictures.hpp"

#include "fallback.hpp"
#include "imagetype.hpp"
#include "rules.hpp"
#include "sha1.hpp"
#include "text.hpp"

#include <map>
#include <utility>

namespace fastread {

namespace {

// The class PartFactory makes for a content type, named as an
// AttributeError names it; null for ImagePart.
const char* part_class(const std::string& ct) {
    static const std::map<std::string, const char*> classes = {
        {"image/bmp", nullptr}, {"image/gif", nullptr}, {"image/jpeg", nullptr}, {"image/vnd.ms-photo", nullptr},
        {"image/png", nullptr}, {"image/tiff", nullptr}, {"image/x-emf", nullptr}, {"image/x-wmf", nullptr},
        {"image/jpg", nullptr},
        {CT_PRESENTATION, "PresentationPart"},
        {CT_PRESENTATION_MACRO, "PresentationPart"},
        {"application/vnd.openxmlformats-officedocument.presentationml.template.main+xml", "PresentationPart"},
        {"application/vnd.openxmlformats-officedocument.presentationml.slideshow.main+xml", "PresentationPart"},
        {CT_CORE, "CorePropertiesPart"},
        {"application/vnd.openxmlformats-officedocument.presentationml.notesMaster+xml", "NotesMasterPart"},
        {CT_NOTES, "NotesSlidePart"},
        {CT_SLIDE, "SlidePart"},
        {CT_LAYOUT, "SlideLayoutPart"},
        {CT_MASTER, "SlideMasterPart"},
        {"application/vnd.openxmlformats-officedocument.drawingml.chart+xml", "ChartPart"},
        {"video/x-ms-asf", "MediaPart"}, {"video/avi", "MediaPart"}, {"video/quicktime", "MediaPart"},
        {"video/mp4", "MediaPart"}, {"video/mpeg", "MediaPart"}, {"video/msvideo", "MediaPart"},
        {"application/x-shockwave-flash", "MediaPart"}, {"video/unknown", "MediaPart"},
        {"video/x-ms-wmv", "MediaPart"}, {"video/x-msvideo", "MediaPart"},
    };
    auto found = classes.find(ct);
    return found == classes.end() ? "Part" : found->second;
}

// repr() of a str Python writes between double quotes: one holding a single
// quote and otherwise plain printable ASCII without a double quote or a
// backslash.  Others fall back.
std::string repr_with_single_quote(const std::string& text) {
    for (unsigned char ch : text)
        if (ch < 0x20 || ch >= 0x7F || ch == '"' || ch == '\\') fall_back("relationship id python-pptx would escape");
    return '"' + text + '"';
}

struct Walk {
    explicit Walk(const Deck& d) : deck(d) {}
    const Deck& deck;
    const Part* slide = nullptr;
    long long number = 0;
    std::vector<PictureRecord> out;
    // An image part read once, however many pictures show it.
    struct Image {
        std::string sha1, ext;
    };
    std::map<const Part*, Image> images;

    const Image& image(const Part& part) {
        auto found = images.find(&part);
        if (found != images.end()) return found->second;
        const std::optional<std::string_view> ext = image_ext(*part.blob);
        if (!ext) fall_back("image format not followed (Pillow decides)");
        // _image_name's extension: Pillow calls both metafile kinds WMF; an
        // EMF (an EMR_HEADER record first) is written as emf.
        const std::string& b = *part.blob;
        const bool emf = *ext == "wmf" && b.compare(0, 4, std::string_view("\x01\0\0\0", 4)) == 0 && b.size() >= 44 &&
                         b.compare(40, 4, " EMF") == 0;
        return images.emplace(&part, Image{sha1_hex(b), emf ? "emf" : std::string(*ext)}).first->second;
    }

    void picture(const ShapeRecord& s) {
        // shape_id and name: the first child's p:cNvPr; both are read for
        // every picture, skipped or not, and must not raise.
        if (!s.nvpicpr_first || !s.cnvpr || !s.cnvpr_id || !s.cnvpr_name) fall_back("picture without p:nvPicPr/p:cNvPr id and name");
        PictureRecord r;
        r.slide = number;
        r.shape_id = strict_int(*s.cnvpr_id, "shape id not a plain integer");
        r.name = *s.cnvpr_name;
        // Picture.image: p:blipFill (required) / a:blip / @r:embed.
        if (!s.blip_fill) fall_back("picture without p:blipFill");
        if (!s.blip || !s.embed) {
            r.skipped = "ValueError: no embedded image";
            out.push_back(std::move(r));
            return;
        }
        const auto rel = slide->rels.find(*s.embed);
        if (rel == slide->rels.end()) {
            r.skipped = "KeyError: " + repr_with_single_quote("no relationship with key '" + *s.embed + "'");
        } else if (rel->second.external) {
            r.skipped = "ValueError: `.target_part` property on _Relationship is undefined when target-mode is external";
        } else {
            const Part& part = deck.package().part(rel->second.target);
            if (const char* cls = part_class(part.content_type)) {
                r.skipped = std::string("AttributeError: '") + cls + "' object has no attribute 'image'";
            } else {
                const Archive::Span* span = deck.package().archive().span(part.name.substr(1));
                if (span == nullptr || part.blob == nullptr) fall_back("image part without its member");
                const Image& img = image(part);
                r.part = part.name;
                r.span = *span;
                r.sha1 = img.sha1;
                r.ext = img.ext;
                r.filename = "slide" + std::to_string(number) + "_" + std::to_string(r.shape_id) + "." + img.ext;
            }
        }
        out.push_back(std::move(r));
    }

    void shapes(const ShapeTree& tree, const std::vector<int>& indices, int depth) {
        for (int i : indices) {
            const ShapeRecord& s = tree.shapes[static_cast<std::size_t>(i)];
            if (shape_type(s) == Kind::Group) {
                if (depth == max_group_depth) fall_back("groups nested too deeply");
                shapes(tree, s.children, depth + 1);
            } else if (is_picture(s)) {
                picture(s);
            }
        }
    }
};

}  // namespace

std::vector<PictureRecord> picture_records(const Deck& deck) {
    Walk walk(deck);
    for (const Part* slide : deck.slides()) {
        const ShapeTree& tree = slide_tree(deck, *slide);
        walk.slide = slide;
        ++walk.number;
        walk.shapes(tree, slide_shapes(tree), 0);
    }
    return std::move(walk.out);
}

}  // namespace fastread
