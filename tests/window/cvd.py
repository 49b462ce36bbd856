"""Colour vision deficiencies, simulated: what a picture looks like to a player with protanopia,
deuteranopia or tritanopia (Machado, Oliveira and Fernandes, 2009, at full severity), and the CIE76
colour difference that tells whether two colours can still be told apart.

    seen = simulate((220, 20, 30), "deuteranopia")     # (141, 125, 14)
    delta_e(seen, simulate((0, 185, 40), "deuteranopia"))   # 11.9: hard to tell apart
    write_simulated(picture_rgb_rows, "deuteranopia")  # the same for every pixel of a picture

The matrices act on linear RGB: a colour is linearised from sRGB, multiplied, clipped to 0..1 and
encoded to 8-bit sRGB again.
"""

import math

MATRICES = {
    "protanopia": ((0.152286, 1.052583, -0.204868),
                   (0.114503, 0.786281, 0.099216),
                   (-0.003882, -0.048116, 1.051998)),
    "deuteranopia": ((0.367322, 0.860646, -0.227968),
                     (0.280085, 0.672501, 0.047413),
                     (-0.011820, 0.042940, 0.968881)),
    "tritanopia": ((1.255528, -0.076749, -0.178779),
                   (-0.078411, 0.930809, 0.147602),
                   (0.004733, 0.691367, 0.303900)),
}
DEFICIENCIES = tuple(MATRICES)
# Normal vision first, then the three deficiencies.
VISIONS = ("normal",) + DEFICIENCIES


def to_linear(c):
    v = c / 255.0
    return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4


def to_srgb(v):
    v = min(1.0, max(0.0, v))
    s = v * 12.92 if v <= 0.0031308 else 1.055 * v ** (1 / 2.4) - 0.055
    return int(round(s * 255))


def simulate(rgb, vision):
    """An (r, g, b) colour as a player with this vision sees it, as 8-bit sRGB."""
    if vision == "normal":
        return tuple(rgb)
    lin = [to_linear(c) for c in rgb]
    return tuple(to_srgb(sum(m * v for m, v in zip(row, lin))) for row in MATRICES[vision])


def lab(rgb):
    """CIE L*a*b* (D65 white) of an sRGB colour."""
    r, g, b = (to_linear(c) for c in rgb)
    x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047
    y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b
    z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883

    def f(t):
        return t ** (1 / 3) if t > (6 / 29) ** 3 else t / (3 * (6 / 29) ** 2) + 4 / 29
    fx, fy, fz = f(x), f(y), f(z)
    return 116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)


def delta_e(a, b):
    """The CIE76 difference of two sRGB colours: the distance of their L*a*b* points."""
    return math.dist(lab(a), lab(b))


def simulate_rows(rows, vision):
    """A picture given as rows of RGB bytes, as this vision sees it (the same form). Each colour is
    worked out once: the game's pictures have few of them."""
    seen = {}
    out = []
    for row in rows:
        converted = bytearray(len(row))
        for i in range(0, len(row) - 2, 3):
            c = bytes(row[i:i + 3])
            s = seen.get(c)
            if s is None:
                s = seen[c] = bytes(simulate(c, vision))
            converted[i:i + 3] = s
        out.append(bytes(converted))
    return out
