#!/usr/bin/env python3
"""Makes the built-in sound pack: one 48 kHz stereo WAV per recipe and the pack's manifest.json.

Every sound is synthesised here by ffmpeg from the expression in recipes.json, so nothing is
downloaded and every sound is ours to license. Each sound is made in two runs: the raw synthesis
as 32-bit float (an expression may go past full scale), then one gain that puts its peak at
PEAK_DB and the 16-bit encode. The made files are kept in a cache folder named by the hash of
the recipes, this script and the ffmpeg version, so a rebuild or a fresh build folder on the same
machine copies them instead of making them again.

Usage: make_pack.py RECIPES OUT_FOLDER
"""

import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

PEAK_DB = -3.0
RATE = 48000
LICENSE = "CC0 1.0"
SOURCE = "Zorvik: synthesised by the app's own build"
CATEGORIES = ("transition", "ui", "notify", "impact", "funny", "other")
ID_PATTERN = re.compile(r"^[a-z0-9-]{1,64}$")
BASE = ["ffmpeg", "-hide_banner", "-nostdin", "-y", "-loglevel", "error"]
BITEXACT = ["-map_metadata", "-1", "-fflags", "+bitexact", "-flags:a", "+bitexact"]


def run(args):
    done = subprocess.run(args, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"make_pack: {' '.join(args[:8])}… failed: {done.stderr.strip()}")
    return done


def filter_text(expression):
    # Commas separate filter arguments, so those inside the expression are escaped.
    return expression.replace(",", "\\,")


def peak_db(path):
    done = run(BASE[:-2] + ["-loglevel", "info", "-nostats", "-i", path, "-af",
                            "astats=measure_perchannel=none:measure_overall=Peak_level",
                            "-f", "null", "-"])
    found = re.findall(r"Peak level dB: (-?[0-9.]+|-inf)", done.stderr)
    if not found or found[-1] == "-inf":
        sys.exit(f"make_pack: {path} is silent")
    return float(found[-1])


def samples_of(path):
    done = run(["ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                "stream=duration_ts,sample_rate,channels", "-of", "json", path])
    stream = json.loads(done.stdout)["streams"][0]
    if int(stream["sample_rate"]) != RATE or int(stream["channels"]) != 2:
        sys.exit(f"make_pack: {path} is not {RATE} Hz stereo")
    return int(stream["duration_ts"])


def make_sound(recipe, folder, scratch):
    sound_id = recipe["id"]
    if not ID_PATTERN.match(sound_id) or recipe["category"] not in CATEGORIES:
        sys.exit(f"make_pack: bad recipe {sound_id!r}")
    channels = [recipe["expr"].replace("NOISE", f"(2*random({n})-1)") for n in (0, 1)]
    source = (f"aevalsrc=exprs='{filter_text(channels[0])}|{filter_text(channels[1])}'"
              f":s={RATE}:d={recipe['seconds']}")
    raw = os.path.join(scratch, f"{sound_id}.raw.wav")
    chain = ["-af", recipe["filter"]] if recipe.get("filter") else []
    run(BASE + ["-f", "lavfi", "-i", source] + chain + ["-c:a", "pcm_f32le", raw])
    gain = PEAK_DB - peak_db(raw)
    file_name = f"{sound_id}.wav"
    run(BASE + ["-i", raw, "-af", f"volume={gain:.4f}dB", "-c:a", "pcm_s16le"] + BITEXACT +
        [os.path.join(folder, file_name)])
    samples = samples_of(os.path.join(folder, file_name))
    return {
        "id": sound_id,
        "file": file_name,
        "name": {"th": recipe["th"], "en": recipe["en"]},
        "category": recipe["category"],
        "license": LICENSE,
        "source": SOURCE,
        "durationSec": round(samples / RATE, 6),
    }


def make_pack(recipes, folder):
    os.makedirs(folder, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="zorvik-sound-pack-") as scratch:
        sounds = [make_sound(recipe, folder, scratch) for recipe in recipes["sounds"]]
    ids = [s["id"] for s in sounds]
    if len(set(ids)) != len(ids):
        sys.exit("make_pack: two recipes share an id")
    manifest = json.dumps({"version": 1, "sounds": sounds}, ensure_ascii=False, indent=2)
    with open(os.path.join(folder, "manifest.json"), "w", encoding="utf-8") as out:
        out.write(manifest + "\n")


def cache_key(recipes_path):
    digest = hashlib.sha256()
    for path in (recipes_path, os.path.abspath(__file__)):
        with open(path, "rb") as source:
            digest.update(source.read())
    digest.update(run(["ffmpeg", "-version"]).stdout.splitlines()[0].encode())
    return digest.hexdigest()[:32]


def copy_pack(source, target):
    os.makedirs(target, exist_ok=True)
    for name in os.listdir(target):
        if name.endswith(".wav") or name == "manifest.json":
            os.remove(os.path.join(target, name))
    names = sorted(n for n in os.listdir(source) if n.endswith(".wav"))
    for name in names + ["manifest.json"]:  # the manifest last: it says the pack is whole
        shutil.copyfile(os.path.join(source, name), os.path.join(target, name))


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    recipes_path, out = sys.argv[1], sys.argv[2]
    with open(recipes_path, encoding="utf-8") as source:
        recipes = json.load(source)
    home = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    cached = os.path.join(home, "zorvik-build", "sound-pack", cache_key(recipes_path))
    if not os.path.isfile(os.path.join(cached, "manifest.json")):
        os.makedirs(os.path.dirname(cached), exist_ok=True)
        staging = tempfile.mkdtemp(prefix=".making-", dir=os.path.dirname(cached))
        try:
            make_pack(recipes, staging)
            try:
                os.rename(staging, cached)
            except OSError:  # another build made the same pack meanwhile
                pass
        finally:
            shutil.rmtree(staging, ignore_errors=True)
    copy_pack(cached, out)


if __name__ == "__main__":
    main()
