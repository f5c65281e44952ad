#!/usr/bin/env python3
"""rovanta-cloud's /play/ route on its own (no browser, no web build needed): a folder of stand-in
files is served with the right types, the gzip copy only to clients that take it and only while it is
not older than the file, 304 for a matching ETag, and nothing outside the flat set of names.

  route_test.py --cloud build/rovanta-cloud
"""
import argparse
import gzip
import os
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request


def get(url, headers=None):
    req = urllib.request.Request(url, headers=headers or {})
    try:
        with urllib.request.urlopen(req, timeout=10) as r:
            return r.status, dict(r.headers), r.read()
    except urllib.error.HTTPError as e:
        return e.code, dict(e.headers), e.read()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cloud", required=True)
    a = ap.parse_args()
    work = tempfile.mkdtemp(prefix="rovanta-route-test-")
    play = os.path.join(work, "play")
    os.makedirs(play)
    files = {"rovanta.html": b"<!doctype html><title>x</title>", "rovanta.js": b"var Module;",
             "rovanta.wasm": b"\0asm" + b"\1" * 4000, "rovanta.data": b"D" * 3000}
    for name, body in files.items():
        with open(os.path.join(play, name), "wb") as f:
            f.write(body)
    with open(os.path.join(play, "rovanta.wasm.gz"), "wb") as f:
        f.write(gzip.compress(files["rovanta.wasm"]))
    # A stale copy: older than its file, so never sent.
    with open(os.path.join(play, "rovanta.data.gz"), "wb") as f:
        f.write(gzip.compress(b"old"))
    old = time.time() - 3600
    os.utime(os.path.join(play, "rovanta.data.gz"), (old, old))
    with open(os.path.join(work, "secret.txt"), "w") as f:
        f.write("outside")
    os.makedirs(os.path.join(play, "deps"))
    with open(os.path.join(play, ".hidden"), "w") as f:
        f.write("x")

    env = dict(os.environ, ROVANTA_PLAY_DIR=play)
    proc = subprocess.Popen([a.cloud, "--listen", "127.0.0.1:0", "--db", f"sqlite:{work}/db.sqlite"],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, env=env)
    failures = []
    try:
        line = proc.stdout.readline().strip()
        if not line.startswith("listening on "):
            print(f"route_test: rovanta-cloud did not start: {line!r}", file=sys.stderr)
            return 1
        base = "http://" + line[len("listening on "):]
        gz = {"Accept-Encoding": "gzip, deflate"}
        cases = [
            # path, request headers, status, type prefix, encoding, body
            # Text the server may compress on the fly (cpp-httplib does, for clients taking gzip).
            ("/play/", gz, 200, "text/html", "any", files["rovanta.html"]),
            ("/play/rovanta.html", {}, 200, "text/html", None, files["rovanta.html"]),
            ("/play/rovanta.js", {}, 200, "text/javascript", None, files["rovanta.js"]),
            ("/play/rovanta.wasm", gz, 200, "application/wasm", "gzip", files["rovanta.wasm"]),
            ("/play/rovanta.wasm", {}, 200, "application/wasm", None, files["rovanta.wasm"]),
            ("/play/rovanta.wasm", {"Accept-Encoding": "gzip;q=0, br"}, 200, "application/wasm", None, files["rovanta.wasm"]),
            ("/play/rovanta.data", gz, 200, "application/octet-stream", None, files["rovanta.data"]),
            ("/play/..%2Fsecret.txt", {}, 404, None, None, None),
            ("/play/../secret.txt", {}, 404, None, None, None),
            ("/play/.hidden", {}, 404, None, None, None),
            ("/play/deps", {}, 404, None, None, None),
            ("/play/missing.wasm", {}, 404, None, None, None),
            ("/play/rovanta.wasm.gz", {}, 404, None, None, None),
        ]
        for path, headers, status, ctype, enc, body in cases:
            code, h, data = get(base + path, headers)
            what = f"GET {path} {headers}"
            if code != status:
                failures.append(f"{what}: status {code}, expected {status}")
                continue
            if status != 200:
                continue
            if not h.get("Content-Type", "").startswith(ctype):
                failures.append(f"{what}: type {h.get('Content-Type')!r}, expected {ctype}")
            got_enc = h.get("Content-Encoding")
            if enc != "any" and got_enc != enc:
                failures.append(f"{what}: encoding {got_enc!r}, expected {enc}")
            if (gzip.decompress(data) if got_enc == "gzip" else data) != body:
                failures.append(f"{what}: wrong body")
            if h.get("Cache-Control") != "no-cache" or not h.get("ETag"):
                failures.append(f"{what}: cache headers {h.get('Cache-Control')!r} {h.get('ETag')!r}")
            if "Cross-Origin-Embedder-Policy" in h:
                failures.append(f"{what}: isolation headers on a single-threaded build")
            again, _, _ = get(base + path, dict(headers, **{"If-None-Match": h.get("ETag", "")}))
            if again != 304:
                failures.append(f"{what}: matching ETag answered {again}, expected 304")
        code, h, _ = get(base + "/play")
        if code != 200:  # urllib follows the redirect to /play/
            failures.append(f"GET /play: {code}")
        # The game's own routes are unchanged.
        code, _, _ = get(base + "/health")
        if code != 200:
            failures.append(f"GET /health: {code}")
    finally:
        proc.terminate()
        proc.wait(10)
    # Without the setting the route says so.
    proc = subprocess.Popen([a.cloud, "--listen", "127.0.0.1:0", "--db", f"sqlite:{work}/db2.sqlite"],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                            env={k: v for k, v in os.environ.items() if k != "ROVANTA_PLAY_DIR"})
    try:
        line = proc.stdout.readline().strip()
        code, _, data = get("http://" + line[len("listening on "):] + "/play/")
        if code != 404 or b"not installed" not in data:
            failures.append(f"GET /play/ without ROVANTA_PLAY_DIR: {code} {data[:60]!r}")
    finally:
        proc.terminate()
        proc.wait(10)
    for f in failures:
        print("route_test: " + f, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
