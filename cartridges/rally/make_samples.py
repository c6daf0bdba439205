#!/usr/bin/env python3
"""Writes samples.asm: RALLY's two sampled sounds, as the DAC plays them.

Signed bytes (port A's value: the DAC's value less 128) at the rate of the
cartridge's sample player, 1,500,000 / 189 Hz. Run it again after changing
a sound: python3 make_samples.py > samples.asm
"""
import math
import random

RATE = 1500000 / 189  # the player's loop: 189 cycles a sample


def clip(v):
    return max(-110, min(110, int(round(v))))


def start_sound():
    # "Ready, go": two rising chirps with a soft edge, 0.45 s.
    out = []
    n = int(RATE * 0.45)
    phase = 0.0
    for i in range(n):
        t = i / RATE
        second = t >= 0.22
        local = t - (0.22 if second else 0.0)
        f = (330 if not second else 495) * (1 + 1.5 * local)
        phase += 2 * math.pi * f / RATE
        env = min(1.0, local / 0.01) * max(0.0, 1 - local / 0.23)
        square = 1.0 if math.sin(phase) >= 0 else -1.0
        out.append(clip(100 * env * (0.6 * square + 0.4 * math.sin(2 * phase))))
    return out


def point_sound():
    # A bong with a burst of noise, 0.3 s: the point is won.
    rnd = random.Random(30)
    out = []
    n = int(RATE * 0.30)
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = 440 - 200 * t / 0.30
        phase += 2 * math.pi * f / RATE
        env = math.exp(-t / 0.09)
        noise = rnd.uniform(-1, 1) * math.exp(-t / 0.02)
        out.append(clip(105 * env * (0.8 * math.sin(phase) + 0.2 * noise)))
    return out


def emit(name, data):
    print(f"{name}")
    for i in range(0, len(data), 16):
        print("                FCB   " + ",".join(str(v) for v in data[i:i + 16]))
    print(f"{name}_end")


print("; RALLY's sampled sounds, signed bytes for the DAC at 1,500,000 / 189 Hz.")
print("; Written by make_samples.py; do not edit.")
emit("smp_start", start_sound())
emit("smp_point", point_sound())
