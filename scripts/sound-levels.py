#!/usr/bin/env python3
"""The demo's sound levels from a -wav recording, part by part.

Usage: sound-levels.py FILE.wav [START_S END_S]   (default 1.5 to 3.5 s)

The demo disc's sounds are tones the builder writes at known pitches, so one
spectrum of the stretch tells its parts apart: the music (the song's notes,
the right channel an octave lower), the ambience (the gallery's hum and
drone) and the effects (everything else: ticks, steps, swishes, the bell).
Levels are RMS in dBFS (a full-scale square wave is 0 dBFS; a full-scale
sine -3 dBFS), over both channels. Plain Python: no packages needed.
"""
import cmath
import math
import struct
import sys

MUSIC_HZ = [330.0, 392.0, 440.0, 587.0]
MUSIC_HZ += [f / 2 for f in MUSIC_HZ]
AMBIENCE_HZ = [250.0, 500.0]
BAND_HZ = 12.0  # half the band kept round each pitch (the notes' edges spread them)


def read_wav(path):
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 12 or data[0:4] != b"RIFF" or data[8:12] != b"WAVE":
        sys.exit(f"{path}: not a WAV file")
    at, fmt, pcm = 12, None, None
    while at + 8 <= len(data):
        tag, size = data[at:at + 4], struct.unpack_from("<I", data, at + 4)[0]
        body = data[at + 8:at + 8 + size]
        if tag == b"fmt " and len(body) >= 16:
            fmt = struct.unpack_from("<HHIIHH", body)
        elif tag == b"data":
            pcm = body
        at += 8 + size + (size & 1)
    if not fmt or pcm is None or fmt[0] != 1 or fmt[1] != 2 or fmt[5] != 16:
        sys.exit(f"{path}: not 16-bit stereo PCM")
    n = len(pcm) // 4
    samples = struct.unpack_from(f"<{2 * n}h", pcm)
    return fmt[2], samples[0::2], samples[1::2]


def fft(x):
    n = len(x)
    a = [complex(v) for v in x]
    j = 0
    for i in range(1, n):
        bit = n >> 1
        while j & bit:
            j ^= bit
            bit >>= 1
        j |= bit
        if i < j:
            a[i], a[j] = a[j], a[i]
    size = 2
    while size <= n:
        step = cmath.exp(-2j * math.pi / size)
        half = size // 2
        for start in range(0, n, size):
            w = 1.0
            for k in range(start, start + half):
                t = w * a[k + half]
                a[k + half] = a[k] - t
                a[k] += t
                w *= step
        size *= 2
    return a


def band_powers(channel, rate):
    """Mean square of the whole stretch, of the music's bands, of the ambience's."""
    n = len(channel)
    spectrum = fft(channel)
    music = ambience = 0.0
    total = sum(v * v for v in channel) / n
    for k in range(1, n // 2):
        hz = k * rate / n
        p = 2.0 * abs(spectrum[k]) ** 2 / (n * n)
        if any(abs(hz - f) <= BAND_HZ for f in AMBIENCE_HZ):
            ambience += p
        elif any(abs(hz - f) <= BAND_HZ for f in MUSIC_HZ):
            music += p
    return total, music, ambience


def dbfs(mean_square):
    return 10.0 * math.log10(mean_square / (32768.0 * 32768.0)) if mean_square > 0 else float("-inf")


def main():
    if len(sys.argv) not in (2, 4):
        sys.exit(__doc__)
    start, end = (float(sys.argv[2]), float(sys.argv[3])) if len(sys.argv) == 4 else (1.5, 3.5)
    rate, left, right = read_wav(sys.argv[1])
    first = int(start * rate)
    n = 1024  # the FFT's length: the stretch rounded up to a power of two
    while n < int((end - start) * rate):
        n *= 2
    if first + n > len(left) or n < 1024:
        sys.exit(f"{sys.argv[1]}: shorter than {start} + {n / rate:.3f} s")
    parts = [band_powers(ch[first:first + n], rate) for ch in (left, right)]
    total, music, ambience = (sum(p[i] for p in parts) / 2 for i in range(3))
    effects = max(0.0, total - music - ambience)
    print(f"{sys.argv[1]}: {start:.2f} s + {n / rate:.3f} s")
    for name, value in (("total", total), ("music", music), ("effects", effects), ("ambience", ambience)):
        print(f"  {name:9s}{dbfs(value):7.1f} dBFS")


if __name__ == "__main__":
    main()
