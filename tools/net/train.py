#!/usr/bin/python3
"""Fits the full search's evaluation network to the positions of
tools/net/extract.py and writes it as C++ (eval/netweights.cpp).

The network: 768 inputs per side (a man of either colour on a square, seen
from that side, the board turned for Black), one layer of HIDDEN sums per
side, each clipped to [0, 1] and squared, the side to move's sums and then
the other's into one output. The target blends the engine's score (through
a logistic of SCALE centipawns) with the game's result.

  tools/net/train.py DATA... [--epochs N] [--out eval/netweights.cpp]

Needs Debian's python3-torch and python3-numpy.
"""
import argparse
import os
import sys

import numpy as np
import torch

HIDDEN = 128
SCALE = 400.0      # centipawns of the output: the evaluation's scale
QA, QB = 255, 64   # fixed-point factors of the sums and of the output weights
PIECES = "PNBRQK"
PAD = 768          # the empty slot of a position with fewer than 32 men


def features(fen):
    """The two sides' input indices, the side to move's first."""
    placement, side = fen.split()[:2]
    white, black = [], []
    square = 0
    for ch in placement:
        if ch == "/":
            continue
        if ch.isdigit():
            square += int(ch)
            continue
        kind = PIECES.index(ch.upper())
        is_white = ch.isupper()
        white.append(((0 if is_white else 6) + kind) * 64 + square)
        black.append(((6 if is_white else 0) + kind) * 64 + (square ^ 56))
        square += 1
    return (white, black) if side == "w" else (black, white)


def load(paths, cache):
    if cache and os.path.exists(cache):
        d = np.load(cache)
        return d["us"], d["them"], d["score"], d["result"]
    seen = set()
    us, them, score, result = [], [], [], []
    for path in paths:
        with open(path) as f:
            for line in f:
                fen, s, r = line.rstrip("\n").split(";")
                key = " ".join(fen.split()[:4])
                if key in seen:
                    continue
                seen.add(key)
                a, b = features(fen)
                us.append(a + [PAD] * (32 - len(a)))
                them.append(b + [PAD] * (32 - len(b)))
                score.append(float(s))
                result.append(float(r))
    arrays = (np.array(us, dtype=np.int16), np.array(them, dtype=np.int16),
              np.array(score, dtype=np.float32), np.array(result, dtype=np.float32))
    if cache:
        np.savez(cache, us=arrays[0], them=arrays[1], score=arrays[2], result=arrays[3])
    return arrays


class Net(torch.nn.Module):
    def __init__(self):
        super().__init__()
        self.ft = torch.nn.EmbeddingBag(769, HIDDEN, mode="sum", padding_idx=PAD)
        self.ftBias = torch.nn.Parameter(torch.zeros(HIDDEN))
        self.out = torch.nn.Linear(2 * HIDDEN, 1)
        with torch.no_grad():
            self.ft.weight.normal_(0, 0.05)
            self.ft.weight[PAD].zero_()

    def forward(self, us, them):
        a = torch.clamp(self.ft(us) + self.ftBias, 0, 1)
        b = torch.clamp(self.ft(them) + self.ftBias, 0, 1)
        # Squared: the C++ side squares the fixed-point sums and drops 8 bits
        # (an output of 1 is QA² / 256 there).
        a, b = a * a, b * b
        return self.out(torch.cat([a, b], dim=1)).squeeze(1) * SCALE


def clip(net):
    # Each sum must fit 16 bits once scaled by QA: 32 men at most.
    with torch.no_grad():
        net.ft.weight.clamp_(-127 / QA, 127 / QA)
        net.out.weight.clamp_(-32767 / QB, 32767 / QB)


def export(net, path, note):
    w = net.ft.weight.detach().numpy()[:768]
    fb = net.ftBias.detach().numpy()
    ow = net.out.weight.detach().numpy()[0]
    ob = float(net.out.bias.detach().numpy()[0])
    q = lambda a, f: np.clip(np.round(a * f), -32768, 32767).astype(np.int64)
    rows = q(w, QA)
    with open(path, "w") as f:
        f.write("// The full evaluation's network, fitted by tools/net/train.py.\n")
        f.write(f"// {note}\n")
        f.write('#include "eval/net.h"\n\n')
        f.write(f"static_assert(netHidden == {HIDDEN}, \"the network's layer size\");\n\n")
        f.write("const NetWeights netWeights = {\n    {\n")
        for r in rows:
            f.write("        {" + ",".join(str(v) for v in r) + "},\n")
        f.write("    },\n    {" + ",".join(str(v) for v in q(fb, QA)) + "},\n")
        f.write("    {" + ",".join(str(v) for v in q(ow, QB)) + "},\n")
        f.write(f"    {int(round(ob * QA * QA / 256 * QB))},\n}};\n")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("data", nargs="+")
    p.add_argument("--cache", default="")
    p.add_argument("--epochs", type=int, default=20)
    p.add_argument("--batch", type=int, default=16384)
    p.add_argument("--lr", type=float, default=2e-3)
    p.add_argument("--blend", type=float, default=0.75, help="weight of the score against the result")
    p.add_argument("--out", default="eval/netweights.cpp")
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--hidden", type=int, default=128)
    p.add_argument("--threads", type=int, default=0, help="torch's threads (0: its default)")
    args = p.parse_args()
    global HIDDEN
    HIDDEN = args.hidden
    torch.manual_seed(args.seed)
    if args.threads:
        torch.set_num_threads(args.threads)
    rng = np.random.default_rng(args.seed)

    us, them, score, result = load(args.data, args.cache)
    n = len(score)
    order = rng.permutation(n)
    held = order[: n // 50]
    train = order[n // 50:]
    print(f"{n} positions, {len(train)} to fit, {len(held)} held out", flush=True)
    us_t, them_t = torch.from_numpy(us.astype(np.int64)), torch.from_numpy(them.astype(np.int64))
    target = torch.from_numpy(args.blend * (1 / (1 + np.exp(-score / SCALE))) + (1 - args.blend) * result).float()

    net = Net()
    opt = torch.optim.Adam(net.parameters(), lr=args.lr)
    sched = torch.optim.lr_scheduler.CosineAnnealingLR(opt, args.epochs)

    def loss_of(idx):
        pred = net(us_t[idx], them_t[idx])
        return torch.mean((torch.sigmoid(pred / SCALE) - target[idx]) ** 2)

    held_t = torch.from_numpy(held)
    for epoch in range(args.epochs):
        perm = torch.from_numpy(rng.permutation(train))
        total, batches = 0.0, 0
        for i in range(0, len(perm), args.batch):
            idx = perm[i:i + args.batch]
            opt.zero_grad()
            loss = loss_of(idx)
            loss.backward()
            opt.step()
            clip(net)
            total += loss.item()
            batches += 1
        sched.step()
        with torch.no_grad():
            h = loss_of(held_t).item()
        print(f"epoch {epoch + 1}: train {total / batches:.6f} held out {h:.6f}", flush=True)
    note = (f"{n} positions, {args.epochs} epochs, blend {args.blend}, seed {args.seed}, "
            f"held-out error {h:.6f}")
    export(net, args.out, note)
    print("wrote", args.out)


if __name__ == "__main__":
    main()
