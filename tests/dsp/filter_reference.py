#!/usr/bin/python3
"""Reference values for the dsp tests, computed with SciPy only.

Prints one line per value set, "<kind> <name> <numbers...>":
  design  <family> <largest relative difference to the SciPy design of its poles and zeros>
  gain    <family>@<frequency Hz> <|H(f)|>           (freqz of the transcribed equation)
  impulse <family> <first 300 samples of the impulse response>
  noise   <family> <response to 500 samples of the shared pseudo-random input>
  autocorr frame <lags 0..118 of the first 119 pseudo-random values times 1000, divided by 119>
  fecg0   mu0 <separator result with step size 0 for the pseudo-random pair>
  fecg    mu1e-10 <separator result with an adapting filter>
The pseudo-random input is the LCG x = (1103515245 x + 12345) mod 2^31 from x = 1, value x / 2^30 - 1,
which the C++ test generates the same way.
"""
import sys

import numpy as np
from scipy import signal

FS = 500.0


def lcg(count, seed=1):
    out = np.empty(count)
    x = seed
    for i in range(count):
        x = (1103515245 * x + 12345) % (1 << 31)
        out[i] = x / float(1 << 30) - 1.0
    return out


def section(b1, a1, a2, divisor=1.0):
    """x[n-2] + x[n] + b1 x[n-1] - a2 y[n-2] + a1 y[n-1], input divided by divisor."""
    return np.array([1.0, b1, 1.0]) / divisor, np.array([1.0, -a1, a2])


TEMPLATE = [-2.74636, -12.7027, -25.8131, -41.4258, -59.7439, -82.064, -109.55, -141.152, -172.24, -195.21,
            -202.146, -188.229, -153.672, -102.966, -42.3262, 22.5981, 87.4297, 148.262, 200.51, 238.85,
            258.641, 257.764, 237.606, 202.899, 160.568, 117.882, 80.5244, 51.3536, 30.2298, 14.7888,
            1.9171, 1.4]

NOTCH50_DIVISOR = (2.0 - 1.618) / (1.0 + 0.8783 - 1.5164)

FAMILIES = {
    "LowPass2Hz": section(2, 1.9644605802, 0.9650811739, 6445.440937),
    "LowPass11Hz": section(2, 1.8050521955, 0.8224356333, 230.1040835),
    "LowPass25Hz": section(2, 1.5610180758, 0.6413515381, 49.79245121),
    "LowPass35Hz": section(2, 1.3908952814, 0.5371946248, 27.34120269),
    "HighPass0p05Hz": section(-2, 1.9991114235, 0.9991118181, 1.000444387),
    "HighPass0p8Hz": section(-2, 1.9857830115, 0.9858833621, 1.007133939),
    "HighPass4Hz": section(-2, 1.9289422633, 0.9313816821, 1.03618247),
    "Notch50Hz": section(-1.618, 1.5164, 0.8783, NOTCH50_DIVISOR),
    "Notch60Hz": section(-1.4608198491, 1.3743528941, 0.8816185924, 1.062914667),
    "Notch100Hz": section(-0.6188155797, 0.5891754253, 0.9042035937, 1.050307859),
    "LowPass100Hz": (np.array([0.4206, 0.0, -0.4206]), np.array([1.0, -1.1582, 0.1582])),
}

DESIGNS = {
    "LowPass2Hz": signal.butter(2, 2.0, "low", fs=FS),
    "LowPass11Hz": signal.butter(2, 11.0, "low", fs=FS),
    "LowPass25Hz": signal.butter(2, 25.0, "low", fs=FS),
    "LowPass35Hz": signal.butter(2, 35.0, "low", fs=FS),
    "HighPass0p05Hz": signal.butter(2, 0.05, "high", fs=FS),
    "HighPass0p8Hz": signal.butter(2, 0.8, "high", fs=FS),
    "HighPass4Hz": signal.butter(2, 4.0, "high", fs=FS),
    "Notch60Hz": signal.butter(1, [55.0, 65.0], "bandstop", fs=FS),
    "Notch100Hz": signal.butter(1, [96.0, 104.0], "bandstop", fs=FS),
    # Zeros on the unit circle and poles of radius 0.9372, both at 50 Hz, scaled to unity at 0 Hz.
    "Notch50Hz": (lambda zb, pa: (zb / (np.sum(zb) / np.sum(pa)), pa))(
        np.array([1.0, -2.0 * np.cos(2 * np.pi * 50.0 / FS), 1.0]),
        np.array([1.0, -2.0 * 0.9372 * np.cos(2 * np.pi * 50.0 / FS), 0.9372 ** 2])),
    # The first-order Butterworth with the pole and zero at z = 1 multiplied in.
    "LowPass100Hz": (lambda b, a: (np.convolve(b, [1.0, -1.0]), np.convolve(a, [1.0, -1.0])))(
        *signal.butter(1, 100.0, "low", fs=FS)),
}

# Frequencies at which the tests compare the response with the stated gains.
GAIN_FREQS = {
    "LowPass2Hz": [0.0, 2.0],
    "LowPass11Hz": [0.0, 11.0],
    "LowPass25Hz": [0.0, 25.0],
    "LowPass35Hz": [0.0, 35.0],
    "HighPass0p05Hz": [0.05, 250.0],
    "HighPass0p8Hz": [0.8, 250.0],
    "HighPass4Hz": [4.0, 250.0],
    "Notch50Hz": [0.0, 44.9, 50.0, 55.1, 250.0],
    "Notch60Hz": [0.0, 55.0, 59.83, 60.0, 65.0, 250.0],
    "Notch100Hz": [0.0, 96.0, 99.97, 104.0, 250.0],
    "LowPass100Hz": [0.5, 100.0],  # its zero and pole at z = 1 make 0 Hz itself 0/0
}


def emit(kind, name, values):
    print(kind, name, " ".join(repr(float(v)) for v in values))


def relative_design_error(b, a, ref_b, ref_a):
    got = np.concatenate([b, a])
    ref = np.concatenate([ref_b, ref_a])
    return np.max(np.abs(got - ref) / np.maximum(np.abs(ref), 1e-300))


def lag_product(v):
    padded = np.concatenate([np.zeros(17), v])
    out = np.zeros(len(v))
    for n in range(len(v)):
        m = n + 17
        out[n] = sum(padded[m - i] * padded[m - 9 - i] for i in range(9)) / 900.0
    return out


def baseline_free(x):
    b, a = FAMILIES["LowPass2Hz"]
    delayed = np.concatenate([np.zeros(31), x[:-31]])
    return delayed - signal.lfilter(b, a, x)


def separator(reference, primary, mu):
    r = baseline_free(reference)
    p = baseline_free(primary)
    desired = 10.0 * np.diff(p, prepend=0.0)
    inputs = 10.0 * np.diff(r, prepend=0.0)
    taps = np.zeros(65)
    weights = np.zeros(65)
    errors = np.empty(len(desired))
    for n in range(len(desired)):
        taps = np.roll(taps, 1)
        taps[0] = inputs[n]
        e = desired[n] - np.dot(weights, taps)
        weights = weights + mu * e * taps
        errors[n] = e
    return lag_product(10.0 * errors)


def main():
    noise = lcg(500)
    impulse = np.zeros(300)
    impulse[0] = 1.0
    for name, (b, a) in FAMILIES.items():
        if name in DESIGNS:
            ref_b, ref_a = DESIGNS[name]
            emit("design", name, [relative_design_error(b, a, ref_b, ref_a)])
        for f in GAIN_FREQS[name]:
            _, h = signal.freqz(b, a, worN=[f], fs=FS)
            emit("gain", name + "@" + repr(f), [abs(h[0])])
        emit("impulse", name, signal.lfilter(b, a, impulse))
        emit("noise", name, signal.lfilter(b, a, 1000.0 * noise))

    # The display filter with everything on: four 35 Hz low-passes, then the 50 or the 60 Hz pair.
    lp = FAMILIES["LowPass35Hz"]
    for mains in ("Notch50Hz", "Notch60Hz"):
        sos = np.array([np.concatenate(lp)] * 4 + [np.concatenate(FAMILIES[mains])] * 2)
        emit("noise", "ChannelFilter" + mains, signal.sosfilt(sos, 1000.0 * noise))
    sos = np.array([np.concatenate(lp)] * 4)
    for f in (23.3, 35.0):
        _, h = signal.sosfreqz(sos, worN=[f], fs=FS)
        emit("gain", "ArtefactLowPass@" + repr(f), [abs(h[0])])

    kernel = np.array(TEMPLATE, dtype=np.float32).astype(np.float64)
    emit("noise", "TemplateFir32", signal.lfilter(kernel / 480.0, [1.0], 1000.0 * noise))
    frame = 1000.0 * noise[:119]
    emit("autocorr", "frame", np.correlate(frame, frame, "full")[118:] / 119.0)

    pair = lcg(1000, seed=7)
    reference = 800.0 * pair[:500]
    primary = 600.0 * pair[500:]
    emit("fecg0", "mu0", separator(reference, primary, 0.0))
    emit("fecg", "mu1e-10", separator(reference, primary, 1e-10))
    return 0


if __name__ == "__main__":
    sys.exit(main())
