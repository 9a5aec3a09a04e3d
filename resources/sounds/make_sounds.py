#!/usr/bin/python3
"""Writes the two short signal sounds of the capture form: FOUND.wav (two rising
tones) and NOTFOUND.wav (a low double buzz). 8-bit mono, 11025 Hz, so they stay small."""
import math
import os
import wave

RATE = 11025


def tone(freq, seconds, volume=0.6, square=False):
    samples = []
    count = int(RATE * seconds)
    for i in range(count):
        phase = 2 * math.pi * freq * i / RATE
        value = math.sin(phase)
        if square:
            value = 1.0 if value >= 0 else -1.0
        # Short fade in and out to avoid clicks.
        edge = min(i, count - 1 - i, 110) / 110
        samples.append(int(128 + 127 * volume * value * edge))
    return samples


def silence(seconds):
    return [128] * int(RATE * seconds)


def write(name, samples):
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), name)
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(1)
        out.setframerate(RATE)
        out.writeframes(bytes(samples))


write("FOUND.wav", tone(1320, 0.07) + tone(1760, 0.09))
write("NOTFOUND.wav", tone(220, 0.12, 0.5, True) + silence(0.05) + tone(196, 0.18, 0.5, True))
