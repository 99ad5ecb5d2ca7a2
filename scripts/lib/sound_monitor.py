"""What the sound tests and the drift benchmark hear: a WAV of clicks at
known moments, and a recording of the sound device's monitor (the null sink
of scripts/lib/wine-session.sh start_sound_server) with the moment each click
was heard on the clock of Wine's performance counter, which the player's
--tick-log gives."""

import os
import struct
import subprocess
import threading
import time
import wave

RECORD_RATE = 44100


def counter_now():
    """Wine's performance counter: the system's raw monotonic clock, in seconds."""
    return time.clock_gettime(time.CLOCK_MONOTONIC_RAW)


def write_clicks(name, seconds, clicks, rate, under=()):
    """A stereo WAV of silence, or of the samples `under` (-1 to 1) where it
    has them, with a 2 ms full-scale click at each moment of `clicks`."""
    frames = bytearray(struct.pack("<%dh" % (2 * len(under)), *(round(v * 32767) for v in under for _ in (0, 1))))
    frames += bytearray(int(seconds * rate) * 4 - len(frames))
    click = struct.pack("<hh", 30000, 30000) * (rate // 500)
    for moment in clicks:
        start = int(round(moment * rate)) * 4
        frames[start:start + len(click)] = click
    with wave.open(name, "wb") as sound:
        sound.setnchannels(2)
        sound.setsampwidth(2)
        sound.setframerate(rate)
        sound.writeframes(bytes(frames))


class Recorder:
    """Records the sink's monitor from its creation until stop(), noting when
    each piece of the recording arrived."""

    def __init__(self):
        self.process = subprocess.Popen(
            ["parec", "--raw", "--format=s16le", "--rate=%d" % RECORD_RATE, "--channels=1", "--latency-msec=5",
             "-d", os.environ["GLINTWHEEL_SOUND_MONITOR"]], stdout=subprocess.PIPE)
        self.data = bytearray()
        self.arrivals = []  # (counter seconds, samples recorded by then)
        self.thread = threading.Thread(target=self._read)
        self.thread.start()

    def _read(self):
        while True:
            piece = self.process.stdout.read1(512)
            if not piece:
                return
            self.data += piece
            self.arrivals.append((counter_now(), len(self.data) // 2))

    def wait_for_sound(self):
        """Until the monitor delivers: the server starts its stream in its own time."""
        for _ in range(1000):
            if self.arrivals:
                return
            time.sleep(0.01)
        raise AssertionError("the sound device's monitor recorded nothing")

    def stop(self):
        self.process.terminate()
        self.thread.join()
        self.process.wait()

    def clicks(self):
        """The moments, on the counter's clock, at which the recording's clicks
        began. A piece arrives no sooner than its last sample was played, so a
        sample's moment is the earliest (arrival - samples after it) among the
        pieces within a second after it: the monitor's own delay at its least,
        and the recording's rate and the counter's cannot drift apart on the
        way."""
        samples = struct.unpack("<%dh" % (len(self.data) // 2), bytes(self.data))
        found, last = [], -RECORD_RATE
        for index, value in enumerate(samples):
            if abs(value) > 10000 and index - last > RECORD_RATE // 10:
                found.append(index)
                last = index
        moments, first = [], 0
        for index in found:
            while first < len(self.arrivals) and self.arrivals[first][1] <= index:
                first += 1
            near = []
            for arrived, count in self.arrivals[first:]:
                if count - index >= RECORD_RATE:
                    break
                near.append(arrived - (count - index) / RECORD_RATE)
            moments.append(min(near))
        return moments


def read_tick_log(name):
    """(number, due, played, counter) of each tick of a --tick-log."""
    with open(name) as log:
        return [tuple(float(field) for field in line.split()) for line in log if not line.startswith("#")]
