#!/usr/bin/env python3
"""Writes the analysis tests' pieces of music as standard MIDI files, each with
its truth: the moment of every note's start (the onsets) and of every beat of
the grid the piece was written on. Then renders each with a General MIDI
soundfont (fluidsynth) into a 44.1 kHz WAV, so the tests hear real
instruments with the exact truth known, and some at other rates too (ffmpeg).
Run by the build.

Usage: pieces.py OUT_DIR SOUNDFONT   (writes NAME.mid, NAME.wav and NAME.truth for
every piece, NAME-RATE.wav for those heard at every rate)

The synthesizer starts each note a few milliseconds after its moment (4.4 ms at
44.1 kHz); a probe of clicks at known moments measures it and every WAV starts
that much later, so its notes sound at their moments.

A truth file holds a line a moment: "onset SECONDS", "beat SECONDS", and
"change SECONDS" where the tempo changes. Note starts are nudged by a few
milliseconds at random (a fixed seed) as a player would; the beats stay on the
grid. Notes that start together (a chord, a kick with a bass note) are one onset."""

import os
import random
import statistics
import struct
import subprocess
import sys
import wave

TICKS_A_BEAT = 480
DRUMS = 9  # the General MIDI percussion channel
KICK, SNARE, CLAP, HAT, PEDAL_HAT, OPEN_HAT, CRASH, RIDE = 36, 38, 39, 42, 44, 46, 49, 51
# General MIDI programs
PIANO, EPIANO, NYLON, ACOUSTIC_BASS, FINGER_BASS, SLAP_BASS, SYNTH_BASS = 0, 4, 24, 32, 33, 36, 38
STRINGS, CELLO, VIOLIN, SAW_LEAD, WARM_PAD = 48, 42, 40, 81, 89


class Piece:
    """Notes on a grid of beats, with a tempo map of (first beat, beats a minute)."""

    def __init__(self, name, tempos, seed):
        self.name = name
        self.tempos = tempos
        self.random = random.Random(seed)
        self.programs = {}
        self.notes = []  # (start tick, length in ticks, channel, pitch, velocity)
        self.beats = []  # beat numbers on the grid that the music plays through

    def program(self, channel, program):
        self.programs[channel] = program

    def note(self, beat, length, channel, pitch, velocity, jitter=0.006):
        """A note starting at `beat` (nudged by up to `jitter` seconds), `length` beats long."""
        nudge = self.random.uniform(-jitter, jitter) * self.bpm_at(beat) / 60 if beat > 0 else 0
        start = round((beat + nudge) * TICKS_A_BEAT)
        end = round((beat + length) * TICKS_A_BEAT)
        velocity = max(1, min(127, velocity + self.random.randint(-6, 6)))
        self.notes.append((start, max(1, end - start), channel, pitch, velocity))

    def bpm_at(self, beat):
        return [bpm for first, bpm in self.tempos if first <= beat][-1]

    def seconds(self, ticks):
        beat, total = ticks / TICKS_A_BEAT, 0.0
        for i, (first, bpm) in enumerate(self.tempos):
            last = self.tempos[i + 1][0] if i + 1 < len(self.tempos) else float("inf")
            if beat > first:
                total += (min(beat, last) - first) * 60 / bpm
        return total

    def truth(self):
        lines = []
        onsets = sorted({self.seconds(start) for start, *_ in self.notes})
        merged = [t for i, t in enumerate(onsets) if i == 0 or t - onsets[i - 1] > 0.03]
        lines += ["onset %.6f" % t for t in merged]
        lines += ["beat %.6f" % self.seconds(b * TICKS_A_BEAT) for b in self.beats]
        lines += ["change %.6f" % self.seconds(first * TICKS_A_BEAT) for first, _ in self.tempos[1:]]
        return "\n".join(lines) + "\n"

    def midi(self):
        def number(value):  # a variable-length quantity
            out = [value & 0x7F]
            while value > 0x7F:
                value >>= 7
                out.insert(0, (value & 0x7F) | 0x80)
            return bytes(out)

        def track(events):  # (tick, order, bytes): note-offs before note-ons at the same tick
            data, now = b"", 0
            for tick, _, event in sorted(events):
                data += number(tick - now) + event
                now = tick
            data += number(0) + b"\xff\x2f\x00"
            return b"MTrk" + struct.pack(">I", len(data)) + data

        conductor = [(0, 0, b"\xff\x58\x04\x04\x02\x18\x08")]
        for first, bpm in self.tempos:
            conductor.append((round(first * TICKS_A_BEAT), 1, b"\xff\x51\x03" + struct.pack(">I", round(6e7 / bpm))[1:]))
        tracks = [track(conductor)]
        for channel in sorted({n[2] for n in self.notes}):
            events = []
            if channel in self.programs:
                events.append((0, 0, bytes([0xC0 | channel, self.programs[channel]])))
            for start, length, ch, pitch, velocity in self.notes:
                if ch == channel:
                    events.append((start, 2, bytes([0x90 | ch, pitch, velocity])))
                    events.append((start + length, 1, bytes([0x80 | ch, pitch, 0])))
            tracks.append(track(events))
        return b"MThd" + struct.pack(">IHHH", 6, 1, len(tracks), TICKS_A_BEAT) + b"".join(tracks)


# Chords as pitches, and the progression the pieces share.
CHORDS = {"C": (48, 52, 55), "Am": (45, 48, 52), "F": (41, 45, 48), "G": (43, 47, 50), "Dm": (38, 41, 45),
          "Em": (40, 43, 47)}
PROGRESSION = ["C", "Am", "F", "G"]


def rock(piece, first_bar, bars, velocity=100):
    """Kick on one and three, snare on two and four, hats on the eighths, a bass on the eighths, piano chords."""
    piece.program(0, PIANO)
    piece.program(1, FINGER_BASS)
    for bar in range(first_bar, first_bar + bars):
        chord = CHORDS[PROGRESSION[bar % 4]]
        b = 4 * bar
        piece.beats += [b, b + 1, b + 2, b + 3]
        for eighth in range(8):
            piece.note(b + eighth / 2, 0.25, DRUMS, HAT, velocity - 30 - 10 * (eighth % 2))
            piece.note(b + eighth / 2, 0.45, 1, chord[0] - 12, velocity - 15)
        for beat in (0, 2):
            piece.note(b + beat, 0.5, DRUMS, KICK, velocity)
        if bar % 2:
            piece.note(b + 2.5, 0.5, DRUMS, KICK, velocity - 20)
        for beat in (1, 3):
            piece.note(b + beat, 0.5, DRUMS, SNARE, velocity - 5)
        if bar % 4 == 0:
            piece.note(b, 2, DRUMS, CRASH, velocity - 20)
        for beat, length in ((0, 1.5), (1.5, 2.5)):
            for pitch in chord:
                piece.note(b + beat, length, 0, pitch + 12, velocity - 30, jitter=0)


def drums_and_bass():
    piece = Piece("rock", [(0, 120)], 1)
    rock(piece, 0, 16)
    return piece


def piano():
    """A ballad at 84: the left hand's arpeggios on the eighths, the right hand's melody in quarters and halves."""
    piece = Piece("piano", [(0, 84)], 2)
    piece.program(0, PIANO)
    melody = [(0, 1, 76), (1, 1, 74), (2, 2, 72), (4, 1.5, 69), (5.5, 0.5, 71), (6, 2, 72), (8, 1, 72), (9, 1, 74),
              (10, 1, 76), (11, 1, 77), (12, 3, 79), (15, 1, 74)]
    for bar in range(11):
        chord = CHORDS[PROGRESSION[bar % 4]]
        b = 4 * bar
        piece.beats += [b, b + 1, b + 2, b + 3]
        arpeggio = [chord[0] - 12, chord[2] - 12, chord[0], chord[1], chord[2], chord[1], chord[0], chord[2] - 12]
        for eighth, pitch in enumerate(arpeggio):
            piece.note(b + eighth / 2, 0.5, 0, pitch, 70 if eighth % 2 == 0 else 55)
        for start, length, pitch in melody:
            if 4 * (bar % 4) <= start < 4 * (bar % 4) + 4:
                piece.note(b + start - 4 * (bar % 4), length, 0, pitch, 88)
    return piece


def strings():
    """Legato strings at 72: a melody whose notes follow without a gap, over a cello held a bar each."""
    piece = Piece("strings", [(0, 72)], 3)
    piece.program(0, STRINGS)
    piece.program(1, CELLO)
    melody = [(2, 67), (1, 69), (1, 71), (2, 72), (2, 71), (1, 69), (1, 67), (2, 69), (1, 72), (1, 74), (3, 76),
              (1, 74), (2, 72), (2, 71), (4, 72)]
    at = 0
    for bar in range(9):
        piece.beats += [4 * bar + i for i in range(4)]
    for length, pitch in melody * 2:
        if at >= 36:
            break
        piece.note(at, length, 0, pitch, 90)
        at += length
    for bar in range(9):
        piece.note(4 * bar, 4, 1, CHORDS[PROGRESSION[bar % 4]][0] - 12, 80)
    return piece


def swing():
    """Jazz at 150, swung: the ride on the beats and on the swung 'and' of two and four, the hi-hat's
    pedal on two and four, a walking bass on the beats, the piano's chords on swung 'ands'."""
    piece = Piece("swing", [(0, 150)], 4)
    piece.program(0, PIANO)
    piece.program(1, ACOUSTIC_BASS)
    swung = 2 / 3
    walk = [0, 4, 7, 9]
    for bar in range(18):
        chord = CHORDS[["Dm", "G", "C", "Am"][bar % 4]]
        b = 4 * bar
        piece.beats += [b, b + 1, b + 2, b + 3]
        for beat in range(4):
            piece.note(b + beat, 0.9, 1, chord[0] - 12 + walk[beat], 95)
            piece.note(b + beat, 0.5, DRUMS, RIDE, 85 if beat % 2 else 75)
        for beat in (1, 3):
            piece.note(b + beat + swung, 0.3, DRUMS, RIDE, 60)
            piece.note(b + beat, 0.2, DRUMS, PEDAL_HAT, 70)
        for start in ((1 + swung, 2 + swung) if bar % 2 else (swung, 3 + swung)):
            for pitch in chord:
                piece.note(b + start, 0.3, 0, pitch + 12, 72, jitter=0)
        if bar % 4 == 3:
            piece.note(b + 3 + swung, 0.3, DRUMS, SNARE, 70)
    return piece


def tempo_change():
    """The rock groove at 100, then at 132 from the ninth bar on."""
    piece = Piece("tempo_change", [(0, 100), (32, 132)], 5)
    rock(piece, 0, 20)
    return piece


def quiet():
    """The groove at 110, four bars of soft piano, four seconds of silence, and the groove again."""
    piece = Piece("quiet", [(0, 110)], 6)
    rock(piece, 0, 6)
    piece.program(2, PIANO)
    for bar in range(6, 10):
        chord = CHORDS[PROGRESSION[bar % 4]]
        piece.beats += [4 * bar + i for i in range(4)]
        for beat in range(4):
            piece.note(4 * bar + beat, 1, 2, chord[beat % 3] + 12, 40)
    # 4 s of silence at 110 is 7 and a bit beats: the groove comes back on bar 12.
    rock(piece, 12, 6)
    return piece


def electro():
    """Four on the floor at 126: kicks on the beats, claps on two and four, open hats and a synth bass on the
    off-beats, a saw lead's stabs and a pad's chords."""
    piece = Piece("electro", [(0, 126)], 7)
    piece.program(0, SYNTH_BASS)
    piece.program(1, WARM_PAD)
    piece.program(2, SAW_LEAD)
    for bar in range(16):
        chord = CHORDS[["Am", "F", "C", "G"][bar % 4]]
        b = 4 * bar
        piece.beats += [b, b + 1, b + 2, b + 3]
        for beat in range(4):
            piece.note(b + beat, 0.5, DRUMS, KICK, 110)
            piece.note(b + beat + 0.5, 0.4, DRUMS, OPEN_HAT, 70)
            piece.note(b + beat + 0.5, 0.4, 0, chord[0] - 12, 100)
        for beat in (1, 3):
            piece.note(b + beat, 0.5, DRUMS, CLAP, 95)
        for pitch in chord:
            piece.note(b, 4, 1, pitch + 12, 60, jitter=0)
        for start in (0, 1.5, 3):
            for pitch in chord:
                piece.note(b + start, 0.3, 2, pitch + 24, 62, jitter=0)
    return piece


def waltz():
    """A waltz at 150 in three: the bass note on one, the piano's chord on two and three, a violin above."""
    piece = Piece("waltz", [(0, 150)], 8)
    piece.program(0, PIANO)
    piece.program(1, VIOLIN)
    melody = [(0, 2, 76), (2, 1, 79), (3, 3, 77), (6, 2, 74), (8, 1, 76), (9, 3, 72)]
    for bar in range(24):
        chord = CHORDS[["C", "G", "G", "C"][bar % 4]]
        b = 3 * bar
        piece.beats += [b, b + 1, b + 2]
        piece.note(b, 1, 0, chord[0] - 12, 90)
        for beat in (1, 2):
            for pitch in chord:
                piece.note(b + beat, 0.6, 0, pitch, 60, jitter=0)
        for start, length, pitch in melody:
            if 3 * (bar % 4) <= start < 3 * (bar % 4) + 3:
                piece.note(b + start - 3 * (bar % 4), length, 1, pitch, 80)
    return piece


def funk():
    """Funk at 98: sixteenths on the hats, a kick that skips the third beat, a slap bass and an electric
    piano that push the sixteenths before the beats."""
    piece = Piece("funk", [(0, 98)], 9)
    piece.program(0, EPIANO)
    piece.program(1, SLAP_BASS)
    for bar in range(12):
        chord = CHORDS[["Em", "Am"][bar % 2]]
        b = 4 * bar
        piece.beats += [b, b + 1, b + 2, b + 3]
        for sixteenth in range(16):
            piece.note(b + sixteenth / 4, 0.2, DRUMS, HAT, 72 if sixteenth % 4 == 0 else 50)
        for start in (0, 0.75, 2.5, 3.25):
            piece.note(b + start, 0.25, DRUMS, KICK, 105)
        for beat in (1, 3):
            piece.note(b + beat, 0.4, DRUMS, SNARE, 105)
        for start, step in ((0, 0), (0.75, 12), (1.5, 0), (2.5, 7), (3.25, 10)):
            piece.note(b + start, 0.2, 1, chord[0] - 12 + step, 100)
        for start in (0.5, 1.75, 3.5):
            for pitch in chord:
                piece.note(b + start, 0.2, 0, pitch + 12, 70, jitter=0)
    return piece


PIECES = [drums_and_bass, piano, strings, swing, tempo_change, quiet, electro, waltz, funk]
AT_EVERY_RATE = ["rock", "piano"]
RATES = [8000, 22050, 48000, 96000]
RATE = 44100


def render(midi_path, wav_path, soundfont):
    subprocess.run(["fluidsynth", "-q", "-ni", "-g", "0.6", "-F", wav_path, "-r", str(RATE), "-O", "s16", "-T", "wav",
                    soundfont, midi_path], check=True, stdin=subprocess.DEVNULL)


def synth_delay(out, soundfont):
    """How many frames after its moment the synthesizer's notes start: a woodblock and a kick, each
    struck alone, from their first sample above -50 dB."""
    probe = Piece("probe", [(0, 120)], 0)
    probe.program(0, 115)  # the woodblock
    moments = [2, 3, 4, 5, 6, 7]
    for beat in moments:
        probe.note(beat, 0.25, 0 if beat % 2 else DRUMS, 76 if beat % 2 else KICK, 120, jitter=0)
    midi, wav = os.path.join(out, "probe.mid"), os.path.join(out, "probe.wav")
    with open(midi, "wb") as file:
        file.write(probe.midi())
    render(midi, wav, soundfont)
    with wave.open(wav) as file:
        frames = file.readframes(file.getnframes())
    left = struct.unpack("<%dh" % (len(frames) // 2), frames)[::2]
    delays = []
    for beat in moments:
        at = round(beat * 0.5 * RATE)
        delays.append(next(i for i in range(at, at + RATE // 10) if abs(left[i]) > 100) - at)
    os.remove(midi)
    os.remove(wav)
    return round(statistics.median(delays))


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    out, soundfont = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    delay = synth_delay(out, soundfont)
    for make in PIECES:
        piece = make()
        midi, wav = os.path.join(out, piece.name + ".mid"), os.path.join(out, piece.name + ".wav")
        with open(midi, "wb") as file:
            file.write(piece.midi())
        render(midi, wav + ".part", soundfont)
        with wave.open(wav + ".part") as rendered, wave.open(wav, "wb") as trimmed:
            trimmed.setparams(rendered.getparams())
            rendered.readframes(delay)
            trimmed.writeframes(rendered.readframes(rendered.getnframes()))
        os.remove(wav + ".part")
        with open(os.path.join(out, piece.name + ".truth"), "w") as file:
            file.write(piece.truth())
        if piece.name in AT_EVERY_RATE:
            for rate in RATES:
                subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", wav, "-ar", str(rate), "-c:a", "pcm_s16le",
                                os.path.join(out, "%s-%d.wav" % (piece.name, rate))], check=True,
                               stdin=subprocess.DEVNULL)


if __name__ == "__main__":
    main()
