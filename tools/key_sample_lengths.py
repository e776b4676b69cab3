#!/usr/bin/python3
"""How short an encoded English text still gives its key away to --find-key.

    /usr/bin/python3 tools/key_sample_lengths.py build/tanglenote/tanglenote TEXT... [--trials N] [--capitals]

For each length, N pieces of the given English texts (each starting at a
word, the blanks and line ends of the text made single blanks; a piece
mostly in capitals passed over, or with --capitals every piece upper-cased) are encoded
with a random key and searched; it prints how often the best candidate
holds the key, and how often it does and stands out (status 0); standard
error names the pieces of 30 characters or more whose key was missed. A
tool for developers, not part of the tests; the README's figures come from it.
"""
import concurrent.futures
import os
import random
import subprocess
import sys
import tempfile

LENGTHS = [5, 8, 10, 15, 20, 30, 50, 100]


def one_trial(note, piece, key, folder):
    plain = os.path.join(folder, "plain.txt")
    keyfile = os.path.join(folder, "key.txt")
    coded = os.path.join(folder, "coded.txt")
    with open(plain, "w") as f:
        f.write(piece + "\n")
    with open(keyfile, "w") as f:
        f.write(f"{key}\n")
    subprocess.run([note, "-e", "-u", "-k", keyfile, plain, coded], check=True, capture_output=True)
    found = subprocess.run([note, "--find-key", coded], capture_output=True, text=True)
    first = found.stdout.split("\n", 1)[0].split("\t", 1)[0]
    keys = first.split(" ", 1)[0].split(",")
    right = str(key) in keys
    if not right and len(piece) >= 30:
        print(f"missed: key {key}, {piece!r}, found {first[:40]}", file=sys.stderr)
    return right, right and found.returncode == 0


def main():
    args = sys.argv[1:]
    trials = 200
    capitals = "--capitals" in args
    if capitals:
        args.remove("--capitals")
    if "--trials" in args:
        at = args.index("--trials")
        trials = int(args[at + 1])
        del args[at:at + 2]
    note, texts = args[0], args[1:]
    words = []
    for name in texts:
        with open(name, errors="replace") as f:
            words += f.read().split()
    prose = " ".join(words)
    starts = [0] + [i + 1 for i, c in enumerate(prose) if c == " "]
    rng = random.Random(2026)
    jobs = []
    for length in LENGTHS:
        chosen = 0
        while chosen < trials:
            start = rng.choice(starts[:-1])
            if start + length > len(prose):
                continue
            piece = prose[start:start + length].strip().ljust(length, ".")
            letters = [c for c in piece if c.isalpha()]
            if capitals:
                piece = piece.upper()
            elif 2 * sum(c.isupper() for c in letters) > len(letters):
                continue
            jobs.append((length, piece, rng.randint(-32768, 32767)))
            chosen += 1
    results = {length: [0, 0] for length in LENGTHS}
    with tempfile.TemporaryDirectory() as root, concurrent.futures.ThreadPoolExecutor(4) as pool:
        folders = [os.path.join(root, str(i)) for i in range(len(jobs))]
        for folder in folders:
            os.mkdir(folder)
        for (length, _, _), (right, sure) in zip(jobs, pool.map(
                lambda j: one_trial(note, j[1][1], j[1][2], j[0]), zip(folders, jobs))):
            results[length][0] += right
            results[length][1] += sure
    print("| characters | best candidate holds the key | and stands out (status 0) |")
    print("|---|---|---|")
    for length in LENGTHS:
        right, sure = results[length]
        print(f"| {length} | {right} of {trials} | {sure} of {trials} |")


if __name__ == "__main__":
    main()
