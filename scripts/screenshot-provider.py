#!/usr/bin/env python3
"""A small Xtream provider for the screenshot sessions: serves the files of a directory and answers
player_api.php by its action (a short guide around the current time, a film's details, a series'
episodes). Every other action gets the episodes too.

    python3 scripts/screenshot-provider.py PORT DIRECTORY
"""
import base64
import functools
import http.server
import json
import sys
import time
import urllib.parse

port, directory = int(sys.argv[1]), sys.argv[2]
base = f"http://127.0.0.1:{port}"


def b64(text):
    return base64.b64encode(text.encode()).decode()


def short_guide():
    now = int(time.time())
    start = now - 25 * 60
    shows = [
        ("Spätnachrichten", 35 * 60, "Die wichtigsten Meldungen des Tages, dazu Sport und das Wetter für morgen."),
        ("Der lange Weg nach Hause", 100 * 60, "Ein Roadmovie durch drei Länder."),
        ("Nachtcafé", 60 * 60, ""),
        ("Kurzfilmnacht", 90 * 60, ""),
    ]
    listings = []
    for title, length, description in shows:
        listings.append({"title": b64(title), "description": b64(description),
                         "start_timestamp": str(start), "stop_timestamp": str(start + length)})
        start += length
    return {"epg_listings": listings}


def film_details():
    return {"info": {"plot": "Eine Pianistin verliert ihr Gehör und findet in einer Winternacht in Wien "
                             "einen neuen Weg zur Musik.",
                     "cast": "Lena Hofer, Jonas Brandt, Mira Kaya, Paul Weiss, Sofia Lind, Tarek Amin",
                     "director": "Clara Neumann", "genre": "Drama", "duration": "01:52:00",
                     "releasedate": "2021-11-04", "rating": "7.4"}}


def episodes():
    def episode(eid, number, title, duration):
        return {"id": str(eid), "episode_num": number, "title": title, "container_extension": "mp4",
                "info": {"duration": duration, "movie_image": f"{base}/img/{eid}.png"}}
    return {"episodes": {
        "1": [episode(1, 1, "Der Anruf", "00:44:12"), episode(2, 2, "Die Übergabe", "00:42:50"),
              episode(3, 3, "Nachtzug nach Wien", "00:47:03")],
        "2": [episode(4, 1, "Neue Namen", "00:45:31"), episode(5, 2, "Funkstille", "00:43:09")]}}


class Handler(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        address = urllib.parse.urlparse(self.path)
        if address.path != "/player_api.php":
            return super().do_GET()
        action = urllib.parse.parse_qs(address.query).get("action", [""])[0]
        answer = {"get_short_epg": short_guide, "get_vod_info": film_details}.get(action, episodes)()
        body = json.dumps(answer).encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(Handler, directory=directory)).serve_forever()
