#!/usr/bin/python3
"""Draws a puzzle sheet of tangleword as it comes out on paper, as a PNG picture.

    /usr/bin/python3 tools/sheet_picture.py build/tangleword/tangleword docs/sheet.png

The text is the one below, written for the picture; the sheet is made with
seed 2718, one letter given and the default width. Needs Debian's
python3-pil and fonts-dejavu-core. A tool for developers, not part of the tests.
"""
import math
import subprocess
import sys

from PIL import Image, ImageDraw, ImageFont

TEXT = """\
The kettle sang on the stove while the rain kept drumming on the roof, and
nobody in the little kitchen wanted to be the first to open the door.

  Lamps at the window,
  boots by the gate.
"""
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"
FONT_SIZE = 16
MARGIN = 24  # pixels of paper around the text


def main():
    program, path = sys.argv[1], sys.argv[2]
    sheet = subprocess.run([program, "--sheet", "-s", "2718", "--give=1"], input=TEXT.encode(),
                           capture_output=True, check=True).stdout.decode()
    lines = sheet.rstrip("\n").split("\n")
    font = ImageFont.truetype(FONT, FONT_SIZE)
    height = FONT_SIZE + 4
    widest = max(font.getlength("M" * 64), max(font.getlength(line) for line in lines))
    image = Image.new("RGB", (2 * MARGIN + math.ceil(widest), 2 * MARGIN + height * len(lines)),
                      (255, 255, 255))
    draw = ImageDraw.Draw(image)
    for row, line in enumerate(lines):
        draw.text((MARGIN, MARGIN + row * height + 2), line, font=font, fill=(0, 0, 0))
    image.save(path)


if __name__ == "__main__":
    main()
