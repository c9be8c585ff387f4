"""A set-up dialogue session: the keys that answer it, the text it shows, and
the state it leaves, from which the reference views are derived."""

import reference as ref
from binary_arith import parse_single
from e2e_common import keys

MODE_KEYS = {"F1": 20, "F2": 21, "F3": 4, "F4": 13, "F5": 14, "F6": 16, "F7": 18}

# (screen, key): (colour table, vga set, cga alternate, table a palette file loads)
PALETTE_CHOICES = {
    ("vga", "F1"): (0, 0, 0, None), ("vga", "F2"): (0, 1, 0, None),
    ("vga", "F3"): (1, 0, 0, None), ("vga", "F4"): (1, 1, 0, None),
    ("vga", "F5"): (2, 0, 0, None), ("vga", "F6"): (2, 1, 0, None),
    ("vga", "F9"): (0, 0, 0, 0), ("vga", "F10"): (0, 1, 0, 0),
    ("ega", "F1"): (7, 0, 0, None), ("ega", "F2"): (8, 0, 0, None),
    ("ega", "F3"): (9, 0, 0, None), ("ega", "F10"): (7, 0, 0, 7),
    ("cga", "F1"): (5, 0, 0, None), ("cga", "F2"): (6, 0, 0, None),
    ("cga", "F3"): (5, 0, 1, None), ("cga", "F4"): (6, 0, 1, None),
    ("cga", "F9"): (5, 0, 0, 5), ("cga", "F10"): (6, 0, 1, 6),
    ("hercules", "F1"): (3, 0, 0, None), ("hercules", "F2"): (4, 0, 0, None),
    ("hercules", "F10"): (4, 0, 0, 4),
}

BUDGET_KEYS = {32: "F1", 64: "F2", 128: "F3"}


def screen_of(mode):
    return "vga" if mode == 18 else "cga" if mode == 4 else "hercules" if mode > 19 else "ega"


class Session:
    """mode_key, palette_key: "F1"...; budget: an int (F1-F3 when 32/64/128 and
    not typed, else F4 and the number typed); plane 0 or 1; answers: the five
    typed lines for Zr, Zi, Cr, Ci and range; palette: a list of ints written
    to the palette file p.txt when the palette key loads one."""

    def __init__(self, mode_key, palette_key, budget, plane, answers, typed_budget=None, palette=None):
        self.mode = MODE_KEYS[mode_key]
        self.mode_key, self.palette_key = mode_key, palette_key
        self.budget_typed = typed_budget if typed_budget is not None else budget not in BUDGET_KEYS
        self.budget, self.plane, self.answers, self.palette = budget, plane, answers, palette
        choice = PALETTE_CHOICES[(screen_of(self.mode), palette_key)]
        self.colour_table, self.vga_set, self.cga_alt, self.loads = choice
        self.table = list(ref.COLOUR_TABLES[self.colour_table])
        if self.loads is not None:
            for i, v in enumerate(palette[:32]):
                self.table[i] = v
        values = [0.0] * 5
        for i, text in enumerate(answers):
            try:
                values[i] = parse_single(text.split()[0])
            except (ValueError, IndexError, ZeroDivisionError):
                pass  # not a number: the field keeps 0.0
        self.zr, self.zi, self.cr, self.ci, self.range = values

    def answer_lines(self):
        lines = []
        if self.loads is not None:
            lines.append("p.txt")
        if self.budget_typed:
            lines.append(str(self.budget))
        return lines + list(self.answers)

    def script(self):
        """The keys from the first menu to the range answer."""
        parts = [self.mode_key, self.palette_key]
        if self.loads is not None:
            parts.append("p.txt\n")
        parts.append("F4" if self.budget_typed else BUDGET_KEYS[self.budget])
        if self.budget_typed:
            parts.append("%d\n" % self.budget)
        parts.append("F1" if self.plane == 0 else "F2")
        parts += [a + "\n" for a in self.answers]
        return keys(*parts)

    def transcript(self):
        """The text the dialogue writes, typed answers echoed."""
        out = ref.MODE_MENU + ref.palette_menu(self.mode)
        if self.loads is not None:
            out += ref.PALETTE_FILE_PROMPT + "p.txt\n"
        out += ref.RESOLUTION_MENU
        if self.budget_typed:
            out += ref.ITERATION_PROMPT + "%d\n" % self.budget
        out += ref.COORDINATES_MENU
        for prompt, answer in zip(ref.PARAMETER_PROMPTS, self.answers):
            out += prompt + answer + "\n"
        return out

    def write_palette(self, directory):
        if self.loads is not None:
            with open(directory + "/p.txt", "w") as f:
                f.write(" ".join(str(v) for v in self.palette) + "\n")

    def view(self, program, fixed=False, params=None, range_=None, size=None):
        zr, zi, cr, ci = params or (self.zr, self.zi, self.cr, self.ci)
        return ref.View(self.mode, self.plane, zr, zi, cr, ci,
                        self.range if range_ is None else range_, self.budget, program, fixed, size)

    def colours(self):
        return ref.shown_colours(self.mode, self.vga_set, self.cga_alt)

    def expected_pixels(self, bands):
        """Screen-print indices for computed {(row, col): band}; Hercules
        bands become dots (each 2 x 2 in mode 21, entries 0/1 only)."""
        out = {}
        for (r, c), b in bands.items():
            entry = self.table[b]
            if self.mode < 20:
                out[(r, c)] = ref.pixel_index(self.mode, entry)
            elif self.mode == 20:
                out[(r, c)] = entry
            else:
                for dr in (0, 1):
                    for dc in (0, 1):
                        out[(2 * r + dr, 2 * c + dc)] = entry
        return out
