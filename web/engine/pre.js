// The engine's worker: the page posts UCI text (one or more lines) and gets
// back one message per line the engine writes: {out: line} from standard
// output, {err: line} from standard error, {exit: status} when it ends.
// The byte queue below is what platform/web/inputsource.cpp reads.
var Module = typeof Module !== 'undefined' ? Module : {};

Module.orvekInput = {
  chunks: [],
  ended: false,
  wake: null,
  channel: null,

  push(text) {
    if (this.ended) return;
    this.chunks.push(new TextEncoder().encode(text));
    this.wakeReader();
  },
  end() {
    this.ended = true;
    this.wakeReader();
  },
  wakeReader() {
    const wake = this.wake;
    this.wake = null;
    if (wake) wake();
  },
  // Copies queued bytes into the engine's memory: their count, 0 when none
  // are queued, -1 once the input has ended and all were read.
  take(pointer, size) {
    if (this.chunks.length === 0) return this.ended ? -1 : 0;
    let n = 0;
    while (n < size && this.chunks.length > 0) {
      const chunk = this.chunks[0];
      const k = Math.min(size - n, chunk.length);
      HEAPU8.set(chunk.subarray(0, k), pointer + n);
      n += k;
      if (k === chunk.length) this.chunks.shift();
      else this.chunks[0] = chunk.subarray(k);
    }
    return n;
  },
  async waitAndTake(pointer, size) {
    while (this.chunks.length === 0 && !this.ended) await new Promise((resolve) => { this.wake = resolve; });
    return this.take(pointer, size);
  },
  // One turn of the event loop, so that messages already posted are queued.
  yieldOnce() {
    return new Promise((resolve) => {
      if (!this.channel) return setTimeout(resolve, 0);
      this.channel.port1.onmessage = () => resolve();
      this.channel.port2.postMessage(0);
    });
  },
};

if (typeof WorkerGlobalScope !== 'undefined' && self instanceof WorkerGlobalScope) {
  // No debug log in the browser; "?args=bench+6" in the worker's address
  // starts it with other arguments (the speed measurement uses it).
  const given = new URLSearchParams(self.location.search).get('args');
  Module.arguments = given ? given.split(' ').filter((w) => w) : ['-log', 'off'];
  Module.print = (line) => postMessage({ out: line });
  Module.printErr = (line) => postMessage({ err: line });
  Module.onExit = (status) => postMessage({ exit: status });
  Module.onRuntimeInitialized = () => postMessage({ ready: true });
  Module.orvekInput.channel = new MessageChannel();
  self.onmessage = (event) => {
    if (event.data === null) Module.orvekInput.end();
    else Module.orvekInput.push(String(event.data) + '\n');
  };
} else if (typeof process !== 'undefined') {
  // Under Node (a check of the build without a browser): standard input in,
  // standard output out. This runtime would fetch() the wasm file by its
  // path, which Node's fetch refuses: it is read here instead.
  Module.wasmBinary = require('fs').readFileSync(require('path').join(__dirname, 'orvek.wasm'));
  process.stdin.on('data', (data) => Module.orvekInput.push(data.toString()));
  process.stdin.on('end', () => Module.orvekInput.end());
  Module.onExit = (status) => process.exit(status);
}
