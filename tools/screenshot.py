#!/usr/bin/python3
"""Renders screens of tanglenote, run in a pseudo-terminal, as PNG pictures.

    /usr/bin/python3 tools/screenshot.py build/tanglenote/tanglenote docs/

Needs Debian's python3-pyte, python3-pil and fonts-dejavu-core. A tool for
developers, not part of the tests.
"""
import fcntl
import os
import pty
import select
import struct
import sys
import termios
import time

import pyte
from PIL import Image, ImageDraw, ImageFont

ROWS, COLUMNS = 25, 80
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"
FONT_SIZE = 16

# The PC palette as the programs' colours arrive: the normal and the bright
# ANSI colours.
PALETTE = {
    "black": (0, 0, 0), "red": (170, 0, 0), "green": (0, 170, 0),
    "brown": (170, 85, 0), "blue": (0, 0, 170), "magenta": (170, 0, 170),
    "cyan": (0, 170, 170), "white": (170, 170, 170),
    "brightblack": (85, 85, 85), "brightred": (255, 85, 85),
    "brightgreen": (85, 255, 85), "brightbrown": (255, 255, 85),
    "brightblue": (85, 85, 255), "brightmagenta": (255, 85, 255),
    "brightcyan": (85, 255, 255), "brightwhite": (255, 255, 255),
}


def colour(name, default):
    if name == "default":
        return default
    if name in PALETTE:
        return PALETTE[name]
    if len(name) == 6:  # pyte gives 256-colour and true-colour values as hex
        return tuple(int(name[i:i + 2], 16) for i in (0, 2, 4))
    return default


def render(screen, path):
    font = ImageFont.truetype(FONT, FONT_SIZE)
    left, top, right, bottom = font.getbbox("M")
    width = int(font.getlength("M"))
    height = FONT_SIZE + 4
    image = Image.new("RGB", (width * COLUMNS, height * ROWS), (0, 0, 0))
    draw = ImageDraw.Draw(image)
    for row in range(ROWS):
        line = screen.buffer[row]
        for column in range(COLUMNS):
            cell = line[column]
            fg = colour(cell.fg, PALETTE["white"])
            bg = colour(cell.bg, PALETTE["black"])
            if cell.reverse:
                fg, bg = bg, fg
            x, y = column * width, row * height
            draw.rectangle([x, y, x + width - 1, y + height - 1], fill=bg)
            if cell.data.strip():
                draw.text((x, y + 2), cell.data, font=font, fill=fg)
    image.save(path)


class Run:
    def __init__(self, program):
        self.screen = pyte.Screen(COLUMNS, ROWS)
        self.stream = pyte.ByteStream(self.screen)
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.environ["TERM"] = "xterm"
            os.execv(program, [program])
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))

    def settle(self, seconds):
        end = time.time() + seconds
        while time.time() < end:
            ready, _, _ = select.select([self.fd], [], [], 0.05)
            if ready:
                self.stream.feed(os.read(self.fd, 65536))

    def send(self, keys):
        os.write(self.fd, keys)

    def end(self):
        # The display may be blocked writing to us: a plain kill never waits on it.
        os.kill(self.pid, 9)
        os.waitpid(self.pid, 0)


def main():
    program, out_dir = sys.argv[1], sys.argv[2]
    run = Run(program)
    run.settle(1.0)
    render(run.screen, os.path.join(out_dir, "notice-page.png"))
    run.send(b"a")
    run.settle(0.5)
    run.send(b"b")  # starts the random display
    run.settle(1.5)
    render(run.screen, os.path.join(out_dir, "start-page.png"))
    run.end()


if __name__ == "__main__":
    main()
