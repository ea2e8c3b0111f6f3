#!/usr/bin/env bash
# make play: builds the client and the stand-in server, starts the server on loopback with a
# self-signed certificate kept in the user data folder, and opens the client in a window with
# that certificate as its trust anchor, so the link is verified. Quitting the client stops the
# server. Extra client arguments: make play ARGS="--autoconnect --clase=lyra".
set -euo pipefail

BUILD="${1:-build/release}"
shift || true
JOBS="${JOBS:-6}"
PORT="${PORT:-24565}"

if ! cmake --build "$BUILD" -j "$JOBS" --target zerav zerav-server; then
  echo "make play: no se pudo compilar el cliente o el servidor (zerav, zerav-server)" >&2
  exit 1
fi

DATA="${XDG_DATA_HOME:-$HOME/.local/share}/zerav"
LOCAL="$DATA/servidor_local"
mkdir -p "$LOCAL"
chmod 700 "$LOCAL"
CERT="$LOCAL/cert.pem"
KEY="$LOCAL/key.pem"

# A certificate for "localhost" that lasts a year; made again when missing or near its end.
if [ ! -s "$CERT" ] || [ ! -s "$KEY" ] ||
   ! openssl x509 -checkend 86400 -noout -in "$CERT" >/dev/null 2>&1; then
  (umask 077 && openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 365 \
    -subj "/CN=localhost/O=Zerav local/C=AR" \
    -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" \
    -addext "basicConstraints=critical,CA:FALSE" \
    -addext "keyUsage=critical,digitalSignature,keyEncipherment" \
    -addext "extendedKeyUsage=serverAuth" \
    -keyout "$KEY" -out "$CERT" 2>/dev/null)
fi

"$BUILD/server/zerav-server" --bind=127.0.0.1 --port="$PORT" \
  --tls-cert="$CERT" --tls-key="$KEY" --data="$LOCAL/datos" &
SERVER=$!
stop_server() {
  kill "$SERVER" 2>/dev/null || true
  wait "$SERVER" 2>/dev/null || true
}
trap stop_server EXIT INT TERM

sleep 0.5
if ! kill -0 "$SERVER" 2>/dev/null; then
  echo "make play: el servidor no arrancó" >&2
  exit 1
fi

ZERAV_TLS_CA="$CERT" "$BUILD/scripts/zerav" -- --host=localhost --port="$PORT" "$@"
