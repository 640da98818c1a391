"""A stand-in for the Python layer in the bridge tests: answers by action name and records each call."""

import hashlib
import json

calls = []


def _write(path, data):
    with open(path, "wb") as stream:
        stream.write(data)


def _handle_bridge_file_call(action, request_path, response_path):
    with open(request_path, "rb") as stream:
        request = stream.read()
    calls.append((action, request_path, response_path))
    if action == "silent":
        return
    if action == "raise":
        raise RuntimeError("the test handler failed on purpose")
    if action == "empty":
        _write(response_path, b"")
        return
    if action == "nul":
        _write(response_path, b'{"a": 1}\x00trailing')
        return
    if action == "utf16":
        _write(response_path, '{"text": "\u00e9"}'.encode("utf-16"))
        return
    answer = {
        "action": action,
        "request_path": request_path,
        "response_path": response_path,
        "request_size": len(request),
        "request_sha256": hashlib.sha256(request).hexdigest(),
        "text": "\u00e9\u20ac\U0001F600",
    }
    if action == "echo":
        answer["params"] = request.decode("utf-8")
    _write(response_path, json.dumps(answer, ensure_ascii=False).encode("utf-8"))
