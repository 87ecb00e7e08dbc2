#!/usr/bin/env bash
# Installs what is missing, builds the release preset and runs velk-host on
# the sample files under tools/samples/. The results go to
# build/release/demo-output/; the program is build/release/tools/velk-host/velk-host.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake --preset release
cmake --build --preset release
HOST=./build/release/tools/velk-host/velk-host
OUT=./build/release/demo-output
mkdir -p "$OUT"

echo "== velk-host info"
"$HOST" info

echo "== velk-host gain: -6 dB over tools/samples/tone-440-stereo.wav"
"$HOST" gain -6 "$OUT/tone-gain.wav" tools/samples/tone-440-stereo.wav

echo "== velk-host chain: the product-shaped chain, send -6 dB, bypassed from 0.25 s"
"$HOST" chain "$OUT/tone-chain.wav" tools/samples/tone-440-stereo.wav --send -6 --bypass-at 0.25

echo "== velk-host chain with the factory preset \"Send -6 dB\", the state written after the run"
"$HOST" chain "$OUT/tone-preset.wav" --tone --preset "Send -6 dB" --write-preset "$OUT/after-run.preset"

echo "== velk-host vuiml: the sample skin as its element handlers get it, then the load report"
"$HOST" vuiml tools/samples/skin/Demo.xml

echo "== velk-host controls: the native controls over the published parameters, as a picture"
"$HOST" controls "$OUT/controls.png"
echo "== velk-host controls at 150 %: the same window on a 144-DPI screen"
"$HOST" controls "$OUT/controls-144.png" --dpi 144

echo "== velk-host skin: the sample panel skin in a skin widget, as a picture"
"$HOST" skin tools/samples/skin/Panel.xml "$OUT/panel.png" --get level

echo "== velk-host skin: a parameter dragged onto another widget, a preset file dropped from outside"
"$HOST" skin tools/samples/skin/DragDrop.xml "$OUT/dragdrop.png" --set gain=0.8 --drag 70,30 210,30 \
  --drop tools/samples/skin/dragdrop/Warm.preset 140,80 --get gain --get slot --get preset_name
echo "== velk-host skin: sub-skins and a skin window, its picture and the skin's state"
"$HOST" skin tools/samples/skin/Windows.xml "$OUT/windows.png" --window tools "$OUT/windows-tools.png" \
    --state-out "$OUT/windows.state"
echo "== velk-host skin --input: a knob turned, the slider pressed, the button clicked"
"$HOST" skin tools/samples/skin/Controls.xml "$OUT/controls-skin.png" --input "drag 31,75 0,-50" \
    --input "click 77,40" --input "click 124,75" --get gain --get level --get on
echo "== velk-host skin --input: the third item of the popup menu, the first WAV file of the file menu"
"$HOST" skin tools/samples/skin/Menus.xml "$OUT/menus.png" --input "menu 3" --input "click 24,20" \
    --input "menu 2" --input "click 166,20" --get mode --get sample
echo "== velk-host skin --input: every kind of control in one panel, before and after a user's input"
"$HOST" skin tools/samples/skin/AllControls.xml "$OUT/all-controls.png"
"$HOST" skin tools/samples/skin/AllControls.xml "$OUT/all-controls-played.png" --input "drag 36,57 0,-40" \
    --input "click 88,40" --input "click 140,45" --input "drag 140,92 0,-30" --input "click 270,47" \
    --input "menu 3" --input "click 105,165" --input "menu 2" --input "click 262,165" \
    --get gain --get level --get on --get cycles --get x --get y --get mode --get sample

echo "== velk-host gui: the product's window with its factory skin, a tone playing, at 100 % and 150 %"
"$HOST" gui "$OUT/vantrel.png" --tone
"$HOST" gui "$OUT/vantrel-150.png" --tone --zoom 150
echo "== velk-host gui --script: a tour (a factory preset from the presets menu, the Send knob, the zoom)"
ROOT="$PWD"
(cd "$OUT" && "$ROOT/$HOST" gui vantrel-tour.png --tone --script "$ROOT/tools/samples/vantrel-tour.txt")
echo "== velk-host gui --script: the preset settings dialog, its \"Control Input\" page (MIDI on, channel 5 for all)"
(cd "$OUT" && "$ROOT/$HOST" gui settings-after.png --script "$ROOT/tools/samples/settings.txt")
echo "== velk-host gui --script: MIDI learn on Send Gain through the audio path, then its set-up dialog"
(cd "$OUT" && "$ROOT/$HOST" gui setup-learn.png --script "$ROOT/tools/samples/setup-learn.txt")

echo "== velk-host gui --slot: the demo plug-in with one plug-in slot, the project's test VST2 effect loaded,"
echo "   one parameter mapped, one learned, a range remap, the parameter tools (names, text and position, learn,"
echo "   assign, preset), oversampling, bypass, the state round trip, Copy and Paste with Map; the slot,"
echo "   its editor and I/O window as pictures"
(cd "$OUT" && "$ROOT/$HOST" gui slot.png --slot --tone --script "$ROOT/tools/samples/slot-tour.txt")
THIRD_PARTY=/usr/lib/vst/3BandEQ-vst.so
if [ -f "$THIRD_PARTY" ]; then
  echo "== velk-host gui --slot --plugin: a third-party VST2 plug-in (dpf-plugins-vst) with the generic editor"
  (cd "$OUT" && "$ROOT/$HOST" gui slot-eq.png --slot --tone --plugin "$THIRD_PARTY" \
      --script "$ROOT/tools/samples/slot-thirdparty.txt")
fi

echo "== results in $OUT:"
ls -l "$OUT"
