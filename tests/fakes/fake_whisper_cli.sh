#!/bin/bash
# A stand-in for whisper.cpp's whisper-cli: it takes the engine's command line, logs it, prints
# the engine's standard-error lines (progress, backend) and writes the full-JSON output (-ojf)
# to "<-of>.json", with tokens that split a multi-byte Thai character as the real engine does.
#
# What it does is read from files beside it, so a test can shape each copy:
#   behaviour   "ok" (default), "exit1" (a plain failure), "badmagic" (a model load failure),
#               "oom", "hang" (prints progress, then waits to be killed), "nooutput",
#               "folderoutput" (a folder where the output file belongs)
#   output.json written instead of the built-in output when present
#   version     what "--version" tells (default 1.9.1)
#   runs.log    one line per run: the arguments, separated by single spaces
here="$(cd "$(dirname "$0")" && pwd)"
# The version line, as the engine prints it; not a run, so not logged.
if [ "$1" = "--version" ]; then
  echo "whisper.cpp version: $(cat "$here/version" 2>/dev/null || echo 1.9.1)"
  exit 0
fi
echo "$*" >> "$here/runs.log"
out=""
while [ $# -gt 0 ]; do
  case "$1" in
    -of) out="$2"; shift 2 ;;
    *) shift ;;
  esac
done
behaviour="ok"
[ -f "$here/behaviour" ] && behaviour="$(cat "$here/behaviour")"
echo "whisper_init_from_file_with_params_no_state: loading model" >&2
case "$behaviour" in
  exit1) echo "whisper_full: failed to process audio" >&2; exit 1 ;;
  badmagic) echo "whisper_model_load: invalid model data (BAD MAGIC)" >&2; exit 2 ;;
  oom) echo "ggml_backend_cpu_buffer_type_alloc_buffer: failed to allocate buffer" >&2; exit 3 ;;
esac
echo "whisper_backend_init_gpu: no GPU found" >&2
echo "whisper_print_progress_callback: progress =  10%" >&2
if [ "$behaviour" = "hang" ]; then
  printf 'partial' > "$out.json"
  exec sleep 600
fi
echo "whisper_print_progress_callback: progress = 150%" >&2
echo "whisper_print_progress_callback: progress = abc" >&2
echo "whisper_print_progress_callback: progress =  50%" >&2
[ "$behaviour" = "nooutput" ] && exit 0
if [ "$behaviour" = "folderoutput" ]; then
  mkdir -p "$out.json"
  exit 0
fi
if [ -f "$here/output.json" ]; then
  cat "$here/output.json" > "$out.json"
else
  # สวัส + the first byte of ด | the rest of ด + ี | ครับ | " ผม", with two control tokens.
  printf '{"systeminfo":"fake","model":{"type":"large"},"params":{"model":"m","language":"th","translate":false},"result":{"language":"th"},"transcription":[{"timestamps":{"from":"00:00:01,000","to":"00:00:02,600"},"offsets":{"from":1000,"to":2600},"text":"x","tokens":[{"text":"[_BEG_]","offsets":{"from":1000,"to":1000},"id":50365,"p":0.9,"t_dtw":-1},{"text":"สวัส\xe0","offsets":{"from":1000,"to":1300},"id":1,"p":0.9,"t_dtw":100},{"text":"\xb8\x94ี","offsets":{"from":1300,"to":1600},"id":2,"p":0.9,"t_dtw":130},{"text":"ครับ","offsets":{"from":1600,"to":2200},"id":3,"p":0.9,"t_dtw":160},{"text":" ผม","offsets":{"from":2200,"to":2600},"id":4,"p":0.9,"t_dtw":220},{"text":"[_TT_80]","offsets":{"from":2600,"to":2600},"id":50445,"p":0.9,"t_dtw":-1}]}]}' > "$out.json"
fi
exit 0
