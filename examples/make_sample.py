"""Build examples/sample.pptx, the small deck the README's first command reads.

Run from the repository root: python examples/make_sample.py
"""

import io
from pathlib import Path

from PIL import Image
from pptx import Presentation
from pptx.util import Inches, Pt


def picture_bytes(color):
    buf = io.BytesIO()
    Image.new("RGB", (64, 48), color).save(buf, format="PNG")
    buf.seek(0)
    return buf


def build(path):
    prs = Presentation()
    prs.core_properties.title = "Quarterly review"
    prs.core_properties.author = "tessaly"

    slide = prs.slides.add_slide(prs.slide_layouts[0])
    slide.shapes.title.text = "Quarterly review"
    slide.placeholders[1].text = "Sales, people and plans"
    slide.notes_slide.notes_text_frame.text = "Welcome everyone."

    slide = prs.slides.add_slide(prs.slide_layouts[6])
    box = slide.shapes.add_textbox(Inches(0.5), Inches(0.3), Inches(9), Inches(1))
    box.text_frame.text = "Numbers at a glance"
    box.text_frame.paragraphs[0].runs[0].font.size = Pt(28)
    group = slide.shapes.add_group_shape()
    inner = group.shapes.add_textbox(Inches(0.5), Inches(1.5), Inches(4), Inches(1))
    inner.text_frame.text = "Revenue grew in every region"
    rows = [["Region", "Q1", "Q2"], ["North", "120", "135"], ["South", "98", "110"]]
    table = slide.shapes.add_table(3, 3, Inches(0.5), Inches(3), Inches(6), Inches(1.5)).table
    for r, row in enumerate(rows):
        for c, text in enumerate(row):
            table.cell(r, c).text = text
    slide.shapes.add_picture(picture_bytes("steelblue"), Inches(7), Inches(3))

    slide = prs.slides.add_slide(prs.slide_layouts[1])
    slide.shapes.title.text = "Next steps"
    body = slide.placeholders[1].text_frame
    body.text = "Hire two engineers"
    body.add_paragraph().text = "Ship the new reader"
    slide.shapes.add_picture(picture_bytes("steelblue"), Inches(7), Inches(5))

    prs.save(path)


if __name__ == "__main__":
    build(Path(__file__).with_name("sample.pptx"))
